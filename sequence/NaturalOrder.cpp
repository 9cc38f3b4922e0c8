/*
 * Walks two names side by side, comparing a whole digit run at a time where both have one and a
 * single character elsewhere.
 */
#include "sequence/NaturalOrder.h"

#include "sequence/PathText.h"

namespace korvane {

namespace {

// The run of digits starting at pos (pos moves past it), without its leading zeros.
std::wstring_view DigitRun(std::wstring_view text, size_t& pos) {
    // At least one digit stays, so "000" becomes "0".
    size_t begin = pos;
    while (pos < text.size() && IsDecimalDigit(text[pos])) ++pos;
    while (begin + 1 < pos && text[begin] == L'0') ++begin;
    return text.substr(begin, pos - begin);
}

}  // namespace

bool NaturalLess(std::wstring_view a, std::wstring_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDecimalDigit(a[i]) && IsDecimalDigit(b[j])) {
            const std::wstring_view x = DigitRun(a, i);
            const std::wstring_view y = DigitRun(b, j);
            // Without leading zeros the longer run is the larger number, so there is no conversion
            // that could overflow.
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size();
    return a < b;
}

}  // namespace korvane
