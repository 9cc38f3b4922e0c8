#pragma once
// The language's operators on values: arithmetic and comparison, "as" conversions, and the
// properties every value of a kind has (count, x, start, ...).
#include <optional>
#include <string>

#include "host/script/Syntax.h"
#include "host/script/Value.h"

namespace mxs {

// a op b for + - * / ^ == != < > <= >=. Integer results that do not fit an integer, times
// outside the host's time and division by zero fail the script.
Value Arithmetic(Op op, const Value& a, const Value& b);
// The operator written op ("+", "<=", "and", ...), or Op::None.
Op OperatorOf(const std::wstring& op);
const wchar_t* OperatorText(Op op);
// v as type (a type name value: String, Integer, Float, Name, Array, Time).
Value Convert(const Value& v, const Value& type);
// The property key (lower case) that values of v's kind have, or none.
std::optional<Value> ValueProperty(const Value& v, const std::wstring& key);
// v with the component key (lower case) set to part: a point's x, y, z, a colour's r, g, b, an
// interval's start and end; none when v has no such component. A wrong part fails the script.
std::optional<Value> WithComponent(const Value& v, const std::wstring& key, const Value& part);
// What classOf answers.
Value ClassOfValue(const Value& v);
// What superClassOf answers.
Value SuperClassOfValue(const Value& v);

}  // namespace mxs
