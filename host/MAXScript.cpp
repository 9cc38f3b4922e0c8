/*
 * Passes script text to the installed engine and can write the errors it kept quiet to stderr.
 */
#include "host/MAXScript.h"

#include <cstdio>

#include "platform/Text.h"

namespace {
ScriptEngine& Engine() {
    // A function-local static is built on first use, so installing an engine during static
    // initialisation works.
    static ScriptEngine engine;
    return engine;
}
}  // namespace

void SetScriptEngine(ScriptEngine engine) { Engine() = std::move(engine); }

bool ExecuteMAXScriptScript(const wchar_t* script, bool quietErrors, FPValue* result, bool logQuietErrors) {
    // The engine takes a std::wstring, which must not be built from null.
    if (!Engine() || !script) return false;
    std::wstring error;
    const bool ok = Engine()(script, quietErrors, result, &error);
    if (!ok && quietErrors && logQuietErrors && !error.empty())
        std::fprintf(stderr, "%s", platform::WideToUtf8(error).c_str());
    return ok;
}
