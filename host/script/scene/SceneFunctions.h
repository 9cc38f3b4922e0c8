#pragma once
// The functions the host binding adds to the language: the scene and its objects, scene files
// and redraws (SceneFunctions.cpp); paths, files and file streams (FileFunctions.cpp); a node's
// user-defined properties (UserProperties.cpp).
#include "host/script/BuiltinSupport.h"

namespace mxs {

void AddSceneFunctions(BuiltinTable& table);
void AddFileFunctions(BuiltinTable& table);
void AddUserPropertyFunctions(BuiltinTable& table);

}  // namespace mxs
