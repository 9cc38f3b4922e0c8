#pragma once
// The names of the language's types as values (classOf v == String): Integer, Float, Number,
// String, Name, Array, Point3, Time, Interval, ...
#include <optional>
#include <string>

#include "host/script/Value.h"

namespace mxs {

// The type name key (lower case) names, or none.
std::optional<Value> TypeNameValue(const std::wstring& key);

}  // namespace mxs
