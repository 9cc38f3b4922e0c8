#pragma once
// Order of file names as people count: runs of digits compare by their value, so "wave2.obj"
// comes before "wave10.obj". Other characters compare code unit by code unit.
#include <string_view>

namespace korvane {

// A strict weak order: names of equal value ("a01", "a1") fall back to the ordinal order.
bool NaturalLess(std::wstring_view a, std::wstring_view b);

}  // namespace korvane
