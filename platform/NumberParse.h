#pragma once
// Numbers in text with the "C" conventions (decimal point "."), whatever the process locale.
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

struct ParsedFloat {
    float value = 0;
    size_t length = 0;  // characters of the text the number took
};

// The floating-point number at the start of text, as strtod reads one in the "C" locale but
// without "+", hexadecimal, infinity and nan: digits with an optional "." part and exponent, an
// optional leading "-". Too large gives infinity, too small 0. nullopt when no number starts there.
std::optional<ParsedFloat> ParseLeadingFloat(std::wstring_view text);

}  // namespace platform
