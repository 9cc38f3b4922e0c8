#pragma once
// What the files of built-in functions share: the table entry and the argument checks.
#include <functional>
#include <string>
#include <vector>

#include "host/script/Interpreter.h"

namespace mxs {

using BuiltinBody = std::function<Value(Interpreter&, const CallArguments&)>;

struct Builtin {
    std::wstring name;
    int minArgs;
    int maxArgs;           // -1: any number
    std::wstring keywords;  // the keyword arguments it takes, as "to:" or "mode: splitEmptyTokens:"; "*": any
    BuiltinBody body;
    bool writesFiles = false;  // refused while the interpreter may not write files
};
using BuiltinTable = std::vector<Builtin>;

void AddCoreFunctions(BuiltinTable& table);
void AddArrayFunctions(BuiltinTable& table);
void AddStringFunctions(BuiltinTable& table);
void AddMathFunctions(BuiltinTable& table);

[[noreturn]] void WrongType(const Value& v, const wchar_t* type);
const std::wstring& TextArg(const Value& v);
int IntArg(const Value& v);
double NumberArg(const Value& v);
// A number argument as an integer (truncated); fails for numbers beyond the integers.
int WholeNumberArg(const Value& v);
bool BoolArg(const Value& v);
ValueList& ArrayArg(const Value& v);
// A name or string argument's text (#pos and "pos" both name a property).
const std::wstring& NameArg(const Value& v);
// The keyword argument's boolean, or fallback when not given.
bool BoolKeyword(const CallArguments& args, const wchar_t* name, bool fallback);

}  // namespace mxs
