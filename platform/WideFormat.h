#pragma once
// printf-style formatting of wide text with the Windows meaning of %s and %c in wide formats:
// the argument is wide text (glibc would read a narrow string there).
#include <string>

namespace platform {

// fmt as the resource strings write it ("%s", "%d", "%%"); the result is never cut short.
std::wstring FormatWide(const wchar_t* fmt, ...);

}  // namespace platform
