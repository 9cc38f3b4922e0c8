// Script text: the parser turns any bytes into expressions or a syntax error with a line, and the
// interpreter runs them to their end or to an error, within an instruction budget, never
// crashing or hanging. Files are read but never written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/Services.h"
#include "host/SceneFile.h"
#include "host/script/Interpreter.h"
#include "host/script/Parser.h"
#include "platform/Text.h"

namespace {
class NullListener : public IListenerStream {
public:
    void Write(const std::wstring&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        GetHostServices().SetListener(std::make_unique<NullListener>());
        return true;
    }();
    (void)quiet;
    const std::wstring text = platform::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    mxs::Parser parser(text);
    try {
        while (auto expr = parser.Next())
            if (!*expr) __builtin_trap();
    } catch (const mxs::SyntaxError& e) {
        if (e.line < 1 || e.message.empty()) __builtin_trap();
    }
    mxs::Interpreter::IsComplete(text);

    mxs::Interpreter interpreter;
    interpreter.SetInstructionBudget(20000);
    interpreter.SetFileWriting(false);
    const mxs::Interpreter::Outcome outcome = interpreter.Run(text, {true, true});
    if (!outcome.ok && outcome.error.rfind(L"-- ", 0) != 0) __builtin_trap();
    ResetScene();
    return 0;
}
