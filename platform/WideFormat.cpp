/*
 * Formats wide text by rewriting a Windows-style format for glibc and then calling vswprintf with
 * ever larger buffers until the result fits.
 */
#include "platform/WideFormat.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

namespace platform {
namespace {

// "%s" -> "%ls" and "%c" -> "%lc", keeping flags, width and precision.
std::wstring ToGlibcFormat(const wchar_t* fmt) {
    std::wstring out;
    for (const wchar_t* p = fmt; *p; ++p) {
        out += *p;
        if (*p != L'%') continue;
        ++p;
        if (!*p) break;
        if (*p == L'%') {
            out += *p;
            continue;
        }
        while (*p && std::wcschr(L"-+ #0123456789.*", *p)) out += *p++;
        if (!*p) break;
        // The l goes right before the conversion letter, so "%-10s" becomes "%-10ls". A format
        // that already says "%ls" passes unchanged, because its l is copied as the conversion and
        // the s as plain text.
        if (*p == L's' || *p == L'c') out += L'l';
        out += *p;
    }
    return out;
}

}  // namespace

std::wstring FormatWide(const wchar_t* fmt, ...) {
    if (!fmt) return {};
    const std::wstring format = ToGlibcFormat(fmt);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // A formatting call uses up the argument list, so each attempt starts a new one.
        va_list args;
        va_start(args, fmt);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format.c_str(), args);
        va_end(args);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size()) return std::wstring(buffer.data(), n);
        // vswprintf returns a negative value for a short buffer and a bad format alike, so growth
        // needs a limit. The buffer goes from 256 by fours to 4194304 characters, and if that
        // fails too the result is empty.
        if (buffer.size() > (1u << 20)) return {};  // a broken format
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace platform
