/*
 * Fails the script for a text beyond kMaxTextLength, with an error giving the operation and both
 * lengths.
 */
#include "host/script/TextLimits.h"

#include <string>

#include "host/script/Interpreter.h"

namespace mxs {

void TextTooLong(size_t length, const wchar_t* what) {
    Interpreter::Fail(L"String too long: " + std::wstring(what) + L" would make " + std::to_wstring(length) +
                      L" characters (at most " + std::to_wstring(kMaxTextLength) + L")");
}

}  // namespace mxs
