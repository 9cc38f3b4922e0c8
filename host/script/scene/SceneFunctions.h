#pragma once
// The functions the host binding adds to the language: the scene and its objects, scene files
// and redraws (SceneFunctions.cpp); paths, files and file streams (FileFunctions.cpp).
#include "host/script/BuiltinSupport.h"

namespace mxs {

void AddSceneFunctions(BuiltinTable& table);
void AddFileFunctions(BuiltinTable& table);

}  // namespace mxs
