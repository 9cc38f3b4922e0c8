#pragma once
// The built-in functions, looked up by lower-case name: the language's own and those the host
// binding adds.
#include <string>

#include "host/script/BuiltinSupport.h"
#include "host/script/Interpreter.h"

namespace mxs {

// Adds functions to the language's (the host binding does, once, before scripts run).
void AddBuiltins(void (*add)(BuiltinTable& table));

// The index of the built-in called key (lower case; "pathconfig.appendpath" for a struct's
// member), or -1.
int FindBuiltin(const std::wstring& key);
// The function's own spelling.
const std::wstring& BuiltinName(int index);
// Runs a built-in; fails the script for wrong arguments.
Value CallBuiltin(Interpreter& interpreter, int index, const CallArguments& args);

}  // namespace mxs
