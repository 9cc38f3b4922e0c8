#pragma once
// What a numbered name leaves out: its sequence takes only names with as many trailing digits as
// its own, so "wave1.obj … wave24.obj" splits into "wave1…wave9" and "wave10…wave24".
#include <string_view>

namespace korvane {

// The files of name's folder named with name's leading text, then a number of another digit
// count, then name's extension (letter case ignored, as the numbered search ignores it). 0 for a
// name without trailing digits.
int CountOtherDigitCounts(std::wstring_view name);

}  // namespace korvane
