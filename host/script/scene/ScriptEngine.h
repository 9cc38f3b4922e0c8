#pragma once
// The program's one interpreter, shared by its listener, its script files and the plug-ins'
// ExecuteMAXScriptScript calls, so they all see the same variables; both bind the language to
// the scene (SceneBinding.h).
#include "host/script/Interpreter.h"
#include "host/script/scene/SceneBinding.h"

namespace mxs {

Interpreter& GetInterpreter();
// Makes the shared interpreter the host's script engine (ExecuteMAXScriptScript).
void InstallScriptEngine();

}  // namespace mxs
