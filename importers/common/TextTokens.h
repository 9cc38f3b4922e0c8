#pragma once
// Hand-written tokenising for the text formats: a cursor over [p, end) that skips blanks and reads
// numbers with std::from_chars, without allocating. Blanks are spaces, tabs and "\r" (so CRLF
// files need no special case); a line end is "\n".
#include <charconv>
#include <cstdint>
#include <string_view>

namespace importers {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

inline const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}

// The end of the token at p: the next blank or line end.
inline const char* TokenEnd(const char* p, const char* end) {
    while (p < end && !IsBlank(*p) && *p != '\n') ++p;
    return p;
}

// Skips blanks, then reads one number; false (p unchanged) when none is there. A leading "+",
// which from_chars refuses, is accepted.
template <class Number>
inline bool ReadNumber(const char*& p, const char* end, Number& out) {
    const char* q = SkipBlanks(p, end);
    if (q < end && *q == '+') ++q;
    const auto [next, ec] = std::from_chars(q, end, out);
    if (ec != std::errc() || next == q) return false;
    p = next;
    return true;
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
