// Script text: the parser turns any bytes into expressions or a syntax error with a line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/script/Interpreter.h"
#include "host/script/Parser.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = platform::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    mxs::Parser parser(text);
    try {
        while (auto expr = parser.Next())
            if (!*expr) __builtin_trap();
    } catch (const mxs::SyntaxError& e) {
        if (e.line < 1 || e.message.empty()) __builtin_trap();
    }
    mxs::Interpreter::IsComplete(text);
    return 0;
}
