#pragma once
// The language's built-in functions, looked up by lower-case name.
#include <string>

#include "host/script/Interpreter.h"

namespace mxs {

// The index of the built-in called key (lower case; "pathconfig.appendpath" for a struct's
// member), or -1.
int FindBuiltin(const std::wstring& key);
// The function's own spelling.
const std::wstring& BuiltinName(int index);
// Runs a built-in; fails the script for wrong arguments.
Value CallBuiltin(Interpreter& interpreter, int index, const CallArguments& args);

}  // namespace mxs
