#pragma once
// The names the language itself gives values: its types (classOf v == String: Integer, Float,
// Number, String, Name, Array, Point3, Time, Interval, Color, Integer64, ...), the constants pi
// and e, and bit, the struct of the bit functions.
#include <optional>
#include <string>

#include "host/script/Value.h"

namespace mxs {

// The value key (lower case) names, or none.
std::optional<Value> LanguageName(const std::wstring& key);

}  // namespace mxs
