/*
 * Holds the table of built-in functions and runs calls into it once they have been checked. The
 * registry is filled on first use, and FindBuiltin turns a lower-case name into an index that
 * BuiltinName and CallBuiltin take, so functions added later have to go at the end of the table.
 * CallBuiltin checks the argument count, the keywords and the permission to write files before the
 * body runs. The bodies check the kinds of their arguments with the Arg helpers, which end in
 * Interpreter::Fail for a value of another kind.
 */
#include "host/script/Builtins.h"

#include <climits>
#include <cmath>
#include <unordered_map>

#include "host/script/BuiltinSupport.h"
#include "platform/Text.h"

namespace mxs {

namespace {

struct Registry {
    BuiltinTable table;
    std::unordered_map<std::wstring, int> byKey;

    Registry() {
        AddCoreFunctions(table);
        AddArrayFunctions(table);
        AddStringFunctions(table);
        AddMathFunctions(table);
        Index();
    }
    void Index() {
        // emplace leaves a key that is already there, so a second run of Index adds just the new
        // names, and of two built-ins with the same name the one earlier in the table is found.
        for (size_t n = 0; n < table.size(); ++n) byKey.emplace(platform::ToLowerAscii(table[n].name), int(n));
    }
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void WrongType(const Value& v, const wchar_t* type) {
    Interpreter::Fail(L"Unable to convert: " + PrintForm(v) + L" to type: " + type);
}

const std::wstring& TextArg(const Value& v) {
    if (v.kind != Value::Kind::String) WrongType(v, L"String");
    return v.Text();
}

int IntArg(const Value& v) {
    if (v.kind != Value::Kind::Integer) WrongType(v, L"Integer");
    return v.i;
}

double NumberArg(const Value& v) {
    if (!v.IsNumber()) WrongType(v, L"Number");
    return v.AsDouble();
}

int WholeNumberArg(const Value& v) {
    const double whole = std::trunc(NumberArg(v));
    // Not-a-number compares false with both bounds and so fails here too, before a cast that would
    // be undefined for it. 2147483647.9 is cut to 2147483647 and passes.
    if (!(whole >= INT_MIN && whole <= INT_MAX)) Interpreter::Fail(L"Integer overflow: " + PrintForm(v));
    return static_cast<int>(whole);
}

bool BoolArg(const Value& v) {
    if (v.kind != Value::Kind::Boolean) WrongType(v, L"Boolean");
    return v.b;
}

ValueList& ArrayArg(const Value& v) {
    if (v.kind != Value::Kind::Array) WrongType(v, L"Array");
    return v.List();
}

const std::wstring& NameArg(const Value& v) {
    if (v.kind != Value::Kind::String && v.kind != Value::Kind::Name) WrongType(v, L"Name");
    return v.Text();
}

bool BoolKeyword(const CallArguments& args, const wchar_t* name, bool fallback) {
    const Value* v = args.Keyword(name);
    return v ? BoolArg(*v) : fallback;
}

void AddBuiltins(void (*add)(BuiltinTable& table)) {
    Registry& registry = GetRegistry();
    // Adding may move the entries of the table, and CallBuiltin refers to one while its body runs,
    // so this is not to be called from inside a built-in.
    add(registry.table);
    registry.Index();
}

int FindBuiltin(const std::wstring& key) {
    const auto& byKey = GetRegistry().byKey;
    const auto it = byKey.find(key);
    return it == byKey.end() ? -1 : it->second;
}

const std::wstring& BuiltinName(int index) { return GetRegistry().table[index].name; }

Value CallBuiltin(Interpreter& interpreter, int index, const CallArguments& args) {
    static const BuiltinTable& table = GetRegistry().table;  // the registry is looked up once
    const Builtin& b = table[index];
    const int count = static_cast<int>(args.positional.size());
    if (count < b.minArgs || (b.maxArgs >= 0 && count > b.maxArgs))
        Interpreter::Fail(L"Argument count error: " + b.name + L" wanted " + std::to_wstring(b.minArgs) +
                          (b.maxArgs != b.minArgs ? L" or more" : L"") + L", got " + std::to_wstring(count));
    // The space in front and the colon behind make the name match as a whole word. With the
    // keywords "mode: splitEmptyTokens:" the name mode is found as " mode:", while tokens is
    // looked for as " tokens:" and refused.
    for (const auto& [name, value] : args.keywords)
        if (b.keywords != L"*" && (L" " + platform::ToLowerAscii(b.keywords)).find(L" " + platform::ToLowerAscii(name) + L":") ==
            std::wstring::npos)
            Interpreter::Fail(L"Unexpected keyword argument: " + name + L": for " + b.name);
    if (b.writesFiles && !interpreter.FileWriting()) Interpreter::Fail(L"Not allowed here: " + b.name + L" writes files");
    return b.body(interpreter, args);
}

}  // namespace mxs
