#pragma once
// Wide text inside, UTF-8 at the operating-system boundary, UTF-16LE in file formats.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Both directions lose nothing: a byte of the UTF-8 side that is no part of valid UTF-8 (a name
// written under another encoding) becomes the lone surrogate U+DC80 + (byte - 0x80) and turns
// back into that byte, so a file name read from the system names the same file when given back.
// Other lone surrogates and values past U+10FFFF become U+FFFD. Neither depends on the locale.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
bool IsValidUtf8(std::string_view text);
// True when the text holds a byte Utf8ToWide could not decode (its name is not UTF-8).
bool HoldsEscapedBytes(std::wstring_view text);
// The length of bytes without a character its end cuts short, for text decoded a block at a time:
// what follows is decoded with the next block.
size_t Utf8CompletePrefix(std::string_view bytes);

// UTF-16 code units of the text (characters beyond the BMP become surrogate pairs).
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);

// Upper/lower case of ASCII letters only, as path comparisons need; other characters stay.
// Inline: extension lookups compare against every extension of every importer.
inline wchar_t AsciiUpper(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? c - L'a' + L'A' : c;
}
inline wchar_t AsciiLower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c;
}
std::wstring ToUpperAscii(std::wstring_view text);
std::wstring ToLowerAscii(std::wstring_view text);
inline bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace platform
