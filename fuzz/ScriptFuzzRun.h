#pragma once
// What both script fuzzers check of any text: the parser turns it into expressions or a syntax
// error with a line, and the interpreter runs it to its end or to an error within an instruction
// budget, writing no files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/script/Interpreter.h"
#include "host/script/Parser.h"
#include "platform/Text.h"

inline void ParseAndRunScript(const uint8_t* data, size_t size) {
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
}
