#pragma once
// The language's built-in functions: print, format, classOf, the scene functions and the path
// functions. Names ignore case.
#include <string>

#include "host/script/Interpreter.h"

namespace mxs {

bool IsBuiltin(const std::wstring& name);
// The function's own spelling of name.
std::wstring BuiltinName(const std::wstring& name);
// Runs the built-in called name; fails the script for wrong arguments.
Value CallBuiltin(Interpreter& interpreter, const std::wstring& name, const CallArguments& args);

}  // namespace mxs
