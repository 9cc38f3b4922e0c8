/*
 * Turns a printf-style message into one log line and hands it to the host's listener. Print drops
 * unwanted messages before taking the lock, which then covers the shared line buffer until the
 * listener's write returns.
 */
#include "verbose/Verbose.h"

#include <cstdarg>
#include <cwchar>
#include <mutex>
#include <vector>

#include "host/INode.h"
#include "host/Interface.h"
#include "host/Services.h"

namespace korvane {

namespace {

// The whole formatted message, however long.
std::wstring Format(const wchar_t* format, va_list args) {
    std::vector<wchar_t> buffer(TheVerbose::kMaxLine + 1);
    for (;;) {
        // A formatting attempt uses up its argument list, so each retry with a larger buffer needs
        // a fresh copy.
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (n >= 0) return std::wstring(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() > (1u << 20)) return std::wstring();  // a format that never fits
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

void TheVerbose::Print(int32_t messageLevel, int32_t indent, INode* node, const wchar_t* format, ...) {
    if (GetCOREInterface()->GetQuietMode() || messageLevel < 1 || messageLevel > level || !format) return;
    std::lock_guard guard(lock);
    std::wstring text;
    if (node) text = node->GetName() + L": ";
    for (int32_t i = 0; i < indent; ++i) text += L"   ";
    va_list args;
    va_start(args, format);
    text += Format(format, args);
    va_end(args);
    // At most 511 characters of text stay: the line end makes 512, and the terminator takes the
    // last of line's 513 places.
    if (text.size() > kMaxLine - 1) text.resize(kMaxLine - 1);
    text += L'\n';
    std::wmemcpy(line, text.c_str(), text.size() + 1);
    GetHostServices().Listener().Write(line);
}

TheVerbose& GetVerbose() {
    static TheVerbose verbose;  // thread-safe first use
    return verbose;
}

}  // namespace korvane
