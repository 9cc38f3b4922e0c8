#include "host/script/TextLimits.h"

#include <string>

#include "host/script/Interpreter.h"

namespace mxs {

void CheckTextLength(size_t length, const wchar_t* what) {
    if (length <= kMaxTextLength) return;
    Interpreter::Fail(L"String too long: " + std::wstring(what) + L" would make " + std::to_wstring(length) +
                      L" characters (at most " + std::to_wstring(kMaxTextLength) + L")");
}

}  // namespace mxs
