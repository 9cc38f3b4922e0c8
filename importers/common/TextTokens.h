#pragma once
// Hand-written tokenising for the text formats: a cursor over [p, end) that skips blanks and reads
// numbers with std::from_chars, without allocating. Blanks are spaces, tabs and "\r" (so CRLF
// files need no special case); a line end is "\n".
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace importers {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Text without its UTF-8 byte-order mark, which some Windows tools write before the first line;
// left in, it would make the first statement unknown.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

inline const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}

// The end of the token at p: the next blank or line end.
inline const char* TokenEnd(const char* p, const char* end) {
    while (p < end && !IsBlank(*p) && *p != '\n') ++p;
    return p;
}

// The common form of numbers in mesh files, "-12.345678": an optional minus, at most 19 digits
// around an optional point, no exponent. Such a number is the quotient of two exactly
// representable doubles (Clinger's fast path), so one division rounds it correctly; the float
// taken from that double is the correctly rounded float too, unless the double lies exactly
// half-way between two floats. False (nothing read) for every other text, which from_chars
// reads instead, so the results equal from_chars' in every case.
template <class Real>
inline bool ReadPlainDecimal(const char*& p, const char* end, Real& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* q = p;
    const bool negative = q < end && *q == '-';
    q += negative;
    uint64_t mantissa = 0;
    const char* digits = q;
    while (q < end && static_cast<unsigned>(*q - '0') < 10) mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
    int count = static_cast<int>(q - digits);
    int fraction = 0;
    if (q < end && *q == '.') {
        const char* first = ++q;
        while (q < end && static_cast<unsigned>(*q - '0') < 10) mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
        fraction = static_cast<int>(q - first);
        count += fraction;
    }
    if (count == 0 || count > 19 || fraction > 22 || mantissa > (uint64_t(1) << 53)) return false;
    if (q < end && (*q == 'e' || *q == 'E')) return false;
    double value = static_cast<double>(mantissa) / kPowers[fraction];
    if constexpr (std::is_same_v<Real, float>) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // A float has 29 fewer significand bits than a double: a half-way double ends in 1 and 28 zeros.
        if ((bits & ((uint64_t(1) << 29) - 1)) == (uint64_t(1) << 28)) return false;
    }
    out = static_cast<Real>(negative ? -value : value);
    p = q;
    return true;
}

// Skips blanks, then reads one number; false (p unchanged) when none is there. A leading "+",
// which from_chars refuses, is accepted.
template <class Number>
inline bool ReadNumber(const char*& p, const char* end, Number& out) {
    const char* q = SkipBlanks(p, end);
    if (q < end && *q == '+') ++q;
    if constexpr (std::is_same_v<Number, float> || std::is_same_v<Number, double>) {
        if (ReadPlainDecimal(q, end, out)) {
            p = q;
            return true;
        }
    }
    const auto [next, ec] = std::from_chars(q, end, out);
    if (ec != std::errc() || next == q) return false;
    p = next;
    return true;
}

// Whether p is where a token ends: at a blank, a line end or the end of the text.
inline bool AtTokenEnd(const char* p, const char* end) { return p == end || IsBlank(*p) || *p == '\n'; }

// ReadNumber of a whole token: false (p unchanged) also when the token goes on after the number,
// so "3.1+e2" is not read as 3.1 nor "1.9" as the integer 1.
template <class Number>
inline bool ReadWholeNumber(const char*& p, const char* end, Number& out) {
    const char* q = p;
    if (!ReadNumber(q, end, out) || !AtTokenEnd(q, end)) return false;
    p = q;
    return true;
}

// Text that starts as UTF-16 does: a byte-order mark of either order, or an ASCII character with a
// NUL beside it. Such text holds a NUL in every other byte, which no parser of 8-bit text reads.
inline bool LooksLikeUtf16(std::string_view text) {
    if (text.size() < 2) return false;
    const unsigned char a = static_cast<unsigned char>(text[0]), b = static_cast<unsigned char>(text[1]);
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || (a != 0 && b == 0 && a < 0x80) ||
           (a == 0 && b != 0 && b < 0x80);
}

// How many NUL bytes end text: what a file preallocated or padded by its writer, or a disk image,
// holds after the data. Read eight bytes at a time, since there may be gigabytes of them.
inline size_t TrailingNulBytes(std::string_view text) {
    size_t end = text.size();
    while (end % 8 != 0 && end > 0 && text[end - 1] == '\0') --end;
    if (end % 8 == 0) {
        for (uint64_t word = 0; end >= 8; end -= 8) {
            std::memcpy(&word, text.data() + end - 8, 8);
            if (word != 0) break;
        }
        while (end > 0 && text[end - 1] == '\0') --end;
    }
    return text.size() - end;
}

// The warning for data after the end of what a file's structure holds.
inline std::string BytesAfterTheEnd(uint64_t bytes, const char* what) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") + " after " + what + " (not read)";
}

// The next blank-separated token (empty at the line end), advancing p past it.
inline std::string_view ReadToken(const char*& p, const char* end) {
    const char* begin = SkipBlanks(p, end);
    p = TokenEnd(begin, end);
    return {begin, static_cast<size_t>(p - begin)};
}

// The rest of the line without surrounding blanks, advancing p to the line end.
inline std::string_view ReadRest(const char*& p, const char* end) {
    const char* begin = SkipBlanks(p, end);
    const char* stop = begin;
    while (stop < end && *stop != '\n') ++stop;
    p = stop;
    while (stop > begin && IsBlank(stop[-1])) --stop;
    return {begin, static_cast<size_t>(stop - begin)};
}

}  // namespace importers
