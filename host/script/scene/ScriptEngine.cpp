/*
 * Runs script text for the host through one shared interpreter and turns the outcome into what the
 * host's callers expect: a success flag, an error text and an FPValue. Both entry points install
 * the scene binding before the interpreter is touched.
 */
#include "host/script/scene/ScriptEngine.h"

#include "host/FPInterface.h"
#include "host/MAXScript.h"
#include "host/script/scene/SceneBinding.h"

namespace mxs {

Interpreter& GetInterpreter() {
    InstallSceneBinding();
    // Built on the first call and shared from then on, so variables set by one run are there for
    // the next.
    static Interpreter interpreter;
    return interpreter;
}

void InstallScriptEngine() {
    InstallSceneBinding();
    SetScriptEngine([](const std::wstring& text, bool quietErrors, FPValue* result, std::wstring* error) {
        const Interpreter::Outcome outcome = GetInterpreter().Run(text, {false, quietErrors});
        // Written after a successful run too, so an old text does not stay in the caller's string.
        if (error) *error = outcome.error;
        if (result) {
            const Value& v = outcome.last;
            switch (v.kind) {
                case Value::Kind::Integer: *result = FPValue::Int(v.i); break;
                case Value::Kind::Boolean: *result = FPValue::Bool(v.b); break;
                case Value::Kind::Float: *result = FPValue::Float(v.f); break;
                case Value::Kind::String: *result = FPValue::Text(TYPE_STRING, v.Text()); break;
                // Other kinds, such as arrays and times, give a default FPValue while the run
                // still counts as ok.
                default: *result = FPValue(); break;
            }
        }
        return outcome.ok;
    });
}

}  // namespace mxs
