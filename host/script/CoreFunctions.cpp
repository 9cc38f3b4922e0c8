// The language's own functions: output, types, errors, execute and the small value makers.
#include <chrono>

#include "host/script/BuiltinSupport.h"
#include "host/script/Operators.h"
#include "host/script/Streams.h"

namespace mxs {

namespace {

void Output(Interpreter& in, const CallArguments& args, const std::wstring& text) {
    if (const Value* to = args.Keyword(L"to"))
        StreamOf(*to)->Write(text);
    else
        in.Write(text);
}

// Walks the pattern once and puts the next argument in place of a percent sign. positional[0] is
// the pattern itself, so the first percent sign takes positional[1] and the second positional[2].
// The text is gathered before it is written, so too few arguments fail with nothing put out;
// surplus arguments are ignored.
Value Format(Interpreter& in, const CallArguments& args) {
    const std::wstring& pattern = TextArg(args.positional[0]);
    std::wstring out;
    size_t next = 1;
    for (size_t n = 0; n < pattern.size(); ++n) {
        const wchar_t c = pattern[n];
        // An escaped percent sign is copied and uses up no argument; the extra step of n keeps it
        // from being met again as a placeholder. A backslash before another character is copied as
        // it stands.
        if (c == L'\\' && n + 1 < pattern.size() && pattern[n + 1] == L'%') {
            out += L'%';
            ++n;
        } else if (c != L'%') {
            out += c;
        } else {
            if (next >= args.positional.size()) Interpreter::Fail(L"Not enough arguments for format string");
            out += FormatForm(args.positional[next++]);
        }
    }
    Output(in, args, out);
    return Value::OkValue();
}

bool IsKindOf(const Value& v, const Value& type) {
    // Looks at the value's class and one level above it. The type name Value is answered
    // separately below, as it fits whatever value is given.
    if (Equal(ClassOfValue(v), type) || Equal(SuperClassOfValue(v), type)) return true;
    return type.kind == Value::Kind::TypeName && type.Text() == L"Value";
}

}  // namespace

void AddCoreFunctions(BuiltinTable& t) {
    t.push_back({L"print", 1, 1, L"to:", [](Interpreter& in, const CallArguments& a) {
                     Output(in, a, PrintForm(a.positional[0]) + L"\n");
                     // Handing the argument back lets print stand inside a larger expression
                     // without changing its value.
                     return a.positional[0];
                 }});
    t.push_back({L"format", 1, -1, L"to:", Format});
    t.push_back({L"classOf", 1, 1, L"", [](Interpreter&, const CallArguments& a) { return ClassOfValue(a.positional[0]); }});
    t.push_back({L"superClassOf", 1, 1, L"",
                 [](Interpreter&, const CallArguments& a) { return SuperClassOfValue(a.positional[0]); }});
    t.push_back({L"isKindOf", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Bool(IsKindOf(a.positional[0], a.positional[1]));
                 }});
    t.push_back({L"throw", 0, 2, L"", [](Interpreter& in, const CallArguments& a) -> Value {
                     if (a.positional.empty()) {
                         // throw() inside a catch passes the error being handled on.
                         const std::wstring& current = in.CurrentException();
                         if (current.empty()) Interpreter::Fail(L"throw() outside of a catch");
                         // The text has the form "-- kind: message" that EvaluateTry gives it, so
                         // the kind starts at 3 and ends at the first colon and space. In "-- Type
                         // error: bad" the colon is at 13, which gives the ten characters "Type
                         // error" and the message "bad". Taking it apart keeps the next catch from
                         // seeing a second prefix.
                         const size_t colon = current.find(L": ");
                         throw RuntimeError{current.substr(colon + 2), current.substr(3, colon - 3)};
                     }
                     std::wstring message = FormatForm(a.positional[0]);
                     if (a.positional.size() > 1) message += L" " + PrintForm(a.positional[1]);
                     Interpreter::Fail(message);
                 }});
    t.push_back({L"getCurrentException", 0, 0, L"", [](Interpreter& in, const CallArguments&) {
                     return in.CurrentException().empty() ? Value::Undefined() : Value::String(in.CurrentException());
                 }});
    t.push_back({L"execute", 1, 1, L"", [](Interpreter& in, const CallArguments& a) {
                     return in.Execute(TextArg(a.positional[0]));
                 }});
    t.push_back({L"interval", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     Value range[2];
                     for (int n = 0; n < 2; ++n) range[n] = Convert(a.positional[n], Value::TypeName(L"Time"));
                     return Value::Interval(range[0].ticks, range[1].ticks);
                 }});
    t.push_back({L"stringStream", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return NewStringStream(TextArg(a.positional[0]));
                 }});
    t.push_back({L"getThisScriptFilename", 0, 0, L"", [](Interpreter& in, const CallArguments&) {
                     return in.ScriptFile().empty() ? Value::Undefined() : Value::String(in.ScriptFile());
                 }});
    t.push_back({L"timeStamp", 0, 0, L"", [](Interpreter&, const CallArguments&) {
                     using namespace std::chrono;
                     const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
                     // The milliseconds since the epoch do not fit an int, so the remainder within
                     // a day is returned, from 0 to 86399999. It starts again from 0 at midnight
                     // UTC, and a difference taken across midnight comes out negative.
                     return Value::Int(static_cast<int>(now % (24LL * 3600 * 1000)));
                 }});
}

}  // namespace mxs
