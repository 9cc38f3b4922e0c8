/*
 * Converts text between wide strings, UTF-8 and UTF-16, and folds ASCII case, without using the
 * locale. One wchar_t holds a whole code point. DecodeOne decides what is valid UTF-8, and
 * Utf8ToWide and IsValidUtf8 advance by the length it returns. Bytes it rejects become escape
 * characters that WideToUtf8 turns back into the same bytes, so any byte string survives the trip
 * through wide text and back.
 */
#include "platform/Text.h"

namespace platform {

namespace {

// A byte that is no part of valid UTF-8 is carried as the lone low surrogate U+DC80 + (byte -
// 0x80), as Python's surrogateescape does: such a name still reaches the file it names.
constexpr uint32_t kEscapeBase = 0xDC00;

bool IsEscapedByte(uint32_t c) {
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when none starts there
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, or cut short).
size_t DecodeOne(std::string_view text, size_t i, uint32_t& c) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t len;
    uint32_t least;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2, least = 0x80, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, least = 0x800, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, least = 0x10000, c = b & 0x07;
    } else {
        // Continuation bytes end up here, as do 0xC0 and 0xC1, which could only start overlong
        // forms, and 0xF5 and above, which would pass U+10FFFF.
        return 0;
    }
    if (text.size() - i < len) return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cb = static_cast<unsigned char>(text[i + k]);
        if ((cb & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (cb & 0x3F);
    }
    // The shape alone is not enough: E0 80 80 is well formed but decodes to 0, below the 0x800
    // that needs three bytes. c has been written by now even when 0 is returned.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        // This test must come before the surrogate test below, which covers the same range and
        // would replace the escaped byte with U+FFFD.
        if (IsEscapedByte(c)) {
            out += static_cast<char>(c - kEscapeBase);
            continue;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        const size_t len = DecodeOne(text, i, c);
        if (len == 0) {
            // A rejected byte is at least 0x80, so the result lies in U+DC80 to U+DCFF: 0xFF
            // becomes U+DCFF. Only one byte is passed over, so a valid character right after it is
            // still found.
            out += static_cast<wchar_t>(kEscapeBase + static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
            i += len;
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    uint32_t c = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = DecodeOne(text, i, c);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

size_t Utf8CompletePrefix(std::string_view bytes) {
    // A cut character's lead byte is at most three bytes from the end.
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const unsigned char b = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // The lead byte tells how many bytes the character needs. For "a" followed by E2 82, back
        // is 2 and len is 3, so only the "a" counts as complete.
        return len > back ? bytes.size() - back : bytes.size();
    }
    // Reached for empty input or when the last bytes looked at are all continuation bytes; nothing
    // is held back then.
    return bytes.size();
}

// Also true for a lone low surrogate in the same range that came from elsewhere, as Utf16ToWide
// lets one through.
bool HoldsEscapedBytes(std::wstring_view text) {
    for (wchar_t wc : text)
        if (IsEscapedByte(static_cast<uint32_t>(wc))) return true;
    return false;
}

std::u16string WideToUtf16(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // The 20 bits left after the subtraction are split in two halves: U+1F600 leaves
            // 0xF600 and gives D83D DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        // Only a high surrogate directly followed by a low one is joined. An unpaired one is kept
        // as it stands, and WideToUtf16 writes it back unchanged.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

std::wstring ToUpperAscii(std::wstring_view text) {
    std::wstring out(text);
    // One character replaces one, so length and positions stay the same.
    for (auto& c : out) c = AsciiUpper(c);
    return out;
}

std::wstring ToLowerAscii(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out) c = AsciiLower(c);
    return out;
}

}  // namespace platform
