/*
 * Keeps one interpreter for the whole process and connects it to the host's script calls. Each
 * call runs its text there, then passes back the error text, the last value and whether the run
 * succeeded. Both output pointers are optional.
 */
#include "host/script/ScriptEngine.h"

#include "host/MAXScript.h"

namespace mxs {

Interpreter& GetInterpreter() {
    static Interpreter interpreter;
    return interpreter;
}

void InstallScriptEngine() {
    SetScriptEngine([](const std::wstring& text, bool quietErrors, FPValue* result, std::wstring* error) {
        const Interpreter::Outcome outcome = GetInterpreter().Run(text, {false, quietErrors});
        if (error) *error = outcome.error;
        if (result) {
            const Value& v = outcome.last;
            switch (v.kind) {
                case Value::Kind::Integer: *result = FPValue::Int(v.i); break;
                case Value::Kind::Boolean: *result = FPValue::Bool(v.b); break;
                case Value::Kind::Float: *result = FPValue::Float(v.f); break;
                case Value::Kind::String: *result = FPValue::Text(TYPE_STRING, v.Text()); break;
                // Kinds without a plain FPValue form, such as nodes and arrays, come back as an
                // empty value; the call can still succeed.
                default: *result = FPValue(); break;
            }
        }
        return outcome.ok;
    });
}

}  // namespace mxs
