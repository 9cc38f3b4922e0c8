#include "platform/NumberParse.h"

#include <charconv>
#include <limits>
#include <string>

namespace platform {
namespace {

bool IsNumberChar(wchar_t c) {
    return (c >= L'0' && c <= L'9') || c == L'.' || c == L'e' || c == L'E' || c == L'-' ||
           c == L'+';
}

// After a range error, whether the number was too large rather than too small: an explicit
// exponent says so by its sign, otherwise only a non-zero digit before the point makes it large.
bool Overflowed(std::string_view number) {
    const size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) return e + 1 >= number.size() || number[e + 1] != '-';
    for (char c : number) {
        if (c == '.') return false;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

}  // namespace

std::optional<ParsedFloat> ParseLeadingFloat(std::wstring_view text) {
    std::string narrow;
    for (wchar_t c : text) {
        if (!IsNumberChar(c)) break;
        narrow += static_cast<char>(c);
    }
    float value = 0;
    const char* first = narrow.data();
    const auto [end, error] = std::from_chars(first, first + narrow.size(), value);
    if (error == std::errc::invalid_argument) return std::nullopt;
    const size_t length = static_cast<size_t>(end - first);
    if (error == std::errc::result_out_of_range) {
        const std::string_view number(first, length);
        const bool negative = number.front() == '-';
        const float magnitude = Overflowed(number) ? std::numeric_limits<float>::infinity() : 0.0f;
        value = negative ? -magnitude : magnitude;
    }
    return ParsedFloat{value, length};
}

}  // namespace platform
