/*
 * Carries out the language's operators, its "as" conversions, and the built-in properties and
 * classes of values. Arithmetic tries its rules from the most specific to the most general: whole
 * numbers, host values, strings, bit arrays, points, and finally doubles, with times counted in
 * frames. Host values are passed to Model() where the language has no rule of its own. Operations
 * without a meaning end in Interpreter::Fail, while the property functions return none for an
 * unknown key and leave the decision to their caller. Convert matches the class names that
 * ClassOfValue gives out, so the two must agree on spelling.
 */
#include "host/script/Operators.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>

#include "host/script/Dictionary.h"
#include "host/script/Interpreter.h"
#include "host/script/ObjectModel.h"
#include "host/script/Streams.h"
#include "host/script/Structs.h"
#include "host/script/TextLimits.h"

namespace mxs {

namespace {

using K = Value::Kind;

// Puts times and plain numbers on one scale, so 10f and 10 compare as equal amounts. At 160 ticks
// per frame, 240 ticks is 1.5.
double Frames(const Value& v) { return v.kind == K::Time ? double(v.ticks) / TicksPerFrame() : v.AsDouble(); }

[[noreturn]] void NotANumber(const Value& v) {
    Interpreter::Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Number");
}

// order is negative, zero or positive, as from a string compare. The last line serves Ge, so op
// must be one of the four comparisons.
Value Compare(Op op, int order) {
    if (op == Op::Lt) return Value::Bool(order < 0);
    if (op == Op::Gt) return Value::Bool(order > 0);
    if (op == Op::Le) return Value::Bool(order <= 0);
    return Value::Bool(order >= 0);
}

bool IsComparison(Op op) { return op == Op::Lt || op == Op::Gt || op == Op::Le || op == Op::Ge; }

// x and y start as 32-bit values, so sums, differences and products fit in 64 bits and one range
// check at the end is enough. Pow needs y >= 0, which Arithmetic makes sure of.
Value IntegerResult(Op op, long long x, long long y) {
    long long r = 0;
    if (op == Op::Add) r = x + y;
    if (op == Op::Sub) r = x - y;
    if (op == Op::Mul) r = x * y;
    if (op == Op::Div) {
        if (y == 0) Interpreter::Fail(L"Divide by zero");
        // Division drops the fraction toward zero: -7 / 2 is -3. The lowest Integer divided by -1
        // gives 2147483648, which the range check below refuses.
        r = x / y;
    }
    if (op == Op::Pow) {
        // The power is built from the magnitude and the sign is put back afterwards for an odd
        // exponent: -2 ^ 3 goes 2, 4, 8 and becomes -8.
        const long long base = x < 0 ? -x : x;
        // Bases 0, 1 and -1 are answered here without the loop, which would otherwise run y times
        // without growing. Anything to the power 0 is 1.
        r = base <= 1 ? (y == 0 ? 1 : base) : 1;
        // Stops once r passes INT_MAX. r was at most INT_MAX before the last multiplication and
        // base is at most 2^31, so the product still fits in 64 bits.
        for (long long n = 0; base > 1 && n < y && r <= INT_MAX; ++n) r *= base;
        if (x < 0 && y % 2) r = -r;
    }
    // Comes after the sign is restored, so -2 ^ 31 = -2147483648 passes while 2 ^ 31 fails.
    if (r > INT_MAX || r < INT_MIN)
        Interpreter::Fail(L"Integer overflow: " + std::to_wstring(x) + L" " + OperatorText(op) + L" " + std::to_wstring(y));
    return Value::Int(static_cast<int>(r));
}

// Integer64 arithmetic, checked: a result beyond 64 bits fails, never wraps.
Value Integer64Result(Op op, int64_t x, int64_t y) {
    int64_t r = 0;
    bool overflow = false;
    if (op == Op::Add) overflow = __builtin_add_overflow(x, y, &r);
    if (op == Op::Sub) overflow = __builtin_sub_overflow(x, y, &r);
    if (op == Op::Mul) overflow = __builtin_mul_overflow(x, y, &r);
    if (op == Op::Div) {
        if (y == 0) Interpreter::Fail(L"Divide by zero");
        // The one quotient that does not fit in 64 bits. It must be caught before dividing, since
        // the division itself is undefined.
        overflow = x == INT64_MIN && y == -1;
        if (!overflow) r = x / y;
    }
    if (op == Op::Pow) {  // y >= 0
        // 0, 1 and -1 never overflow, so the loop below would run all y rounds for them, which
        // could be billions.
        if (x == 0 || x == 1) {
            r = y == 0 ? 1 : x;
        } else if (x == -1) {
            r = y % 2 ? -1 : 1;
        } else {
            r = 1;  // |x| >= 2 overflows within 63 rounds
            // Multiplies by the signed x, so the sign comes out right by itself, and ends at the
            // first overflow.
            for (int64_t n = 0; n < y && !overflow; ++n) overflow = __builtin_mul_overflow(r, x, &r);
        }
    }
    if (overflow)
        Interpreter::Fail(L"Integer64 overflow: " + std::to_wstring(x) + L" " + OperatorText(op) + L" " + std::to_wstring(y));
    return Value::Int64(r);
}

// At least one operand must be a Point3. Pairs of points add, subtract and multiply component by
// component; a point and a number scale. Everything else, such as a point divided by a point or a
// number divided by a point, drops to the failure at the end.
Value PointResult(Op op, const Value& a, const Value& b) {
    if (a.kind == K::Point3 && b.kind == K::Point3) {
        if (op == Op::Add) return Value::Point(a.p + b.p);
        if (op == Op::Sub) return Value::Point(a.p - b.p);
        if (op == Op::Mul) return Value::Point({a.p.x * b.p.x, a.p.y * b.p.y, a.p.z * b.p.z});
    } else {
        // Multiplication works in either order, so the roles are sorted out once here. Division
        // needs the point on the left.
        const bool pointFirst = a.kind == K::Point3;
        const Value& number = pointFirst ? b : a;
        if (!number.IsNumber()) NotANumber(number);
        const float n = NarrowToFloat(number.AsDouble());
        const Vector3& p = pointFirst ? a.p : b.p;
        if (op == Op::Mul) return Value::Point(p * n);
        if (op == Op::Div && pointFirst) {
            // Tests the narrowed float, since that is the value divided by.
            if (n == 0.0f) Interpreter::Fail(L"Divide by zero");
            return Value::Point(p * (1.0f / n));
        }
    }
    Interpreter::Fail(L"No \"" + std::wstring(OperatorText(op)) + L"\" function for " + PrintForm(a) + L" and " + PrintForm(b));
}

// Reads the whole text as one number. wcstod skips blanks in front and the loop skips spaces and
// tabs behind, so " 12 " is 12, while "12abc" and an empty text give none.
std::optional<double> ParseNumber(const std::wstring& s) {
    const wchar_t* begin = s.c_str();
    wchar_t* end = nullptr;
    const double v = std::wcstod(begin, &end);
    // wcstod leaves end at the start when it found no number at all.
    if (end == begin) return std::nullopt;
    while (*end == L' ' || *end == L'\t') ++end;
    if (*end != L'\0') return std::nullopt;
    return v;
}

// Indexed by the value of Op, so the order must match the enum. The empty first entry belongs to
// Op::None.
const wchar_t* const kOperatorTexts[] = {L"", L"+", L"-", L"*", L"/", L"^", L"==", L"!=",
                                          L"<", L">", L"<=", L">=", L"and", L"or"};

}  // namespace

Op OperatorOf(const std::wstring& op) {
    // Starts at 1 so that an empty text does not match the entry of Op::None.
    for (size_t n = 1; n < std::size(kOperatorTexts); ++n)
        if (op == kOperatorTexts[n]) return static_cast<Op>(n);
    return Op::None;
}

const wchar_t* OperatorText(Op op) { return kOperatorTexts[static_cast<size_t>(op)]; }

// The order of the rules matters, as each one takes its operands away from those below. A whole
// number to a negative power is kept out of both whole-number rules and reaches std::pow: 2 ^ -1
// is 0.5.
Value Arithmetic(Op op, const Value& a, const Value& b) {
    // Integers with integers, the loops' common case, answer before the general rules.
    if (a.kind == K::Integer && b.kind == K::Integer && !(op == Op::Pow && b.i < 0)) {
        // One expression for both operators: for 3 != 4 the values differ (false) and op is not Eq
        // (false), and false == false gives true.
        if (op == Op::Eq || op == Op::Ne) return Value::Bool((a.i == b.i) == (op == Op::Eq));
        if (IsComparison(op)) return Compare(op, a.i < b.i ? -1 : a.i > b.i ? 1 : 0);
        return IntegerResult(op, a.i, b.i);
    }
    // Equality comes before any check of kinds, so comparing unlike values gives an answer instead
    // of a conversion error.
    if (op == Op::Eq) return Value::Bool(Equal(a, b));
    if (op == Op::Ne) return Value::Bool(!Equal(a, b));
    // When the model has no such operation, the rules below still get their turn.
    if (a.kind == K::HostValue || b.kind == K::HostValue)
        if (std::optional<Value> r = Model().Arithmetic(op, a, b)) return *r;
    // An Integer64 with a whole number stays whole; the comparison is exact.
    if ((a.kind == K::Integer64 || b.kind == K::Integer64) && a.IsWhole() && b.IsWhole() &&
        !(op == Op::Pow && b.AsInt64() < 0)) {
        // Stays out of double, which holds whole numbers exactly only up to 2^53; beyond that,
        // neighbouring values would compare as equal.
        const int64_t x = a.AsInt64(), y = b.AsInt64();
        if (IsComparison(op)) return Compare(op, x < y ? -1 : x > y ? 1 : 0);
        return Integer64Result(op, x, y);
    }
    if (a.kind == K::String && b.kind == K::String) {
        if (op == Op::Add) {
            // The combined length is checked before the new string is built.
            CheckTextLength(a.Text().size() + b.Text().size(), L"\"+\"");
            return Value::String(a.Text() + b.Text());
        }
        // Compares character by character, so case counts: "B" < "a" is true. Other operators on
        // two strings go on to the number check and fail there.
        if (IsComparison(op)) return Compare(op, a.Text().compare(b.Text()));
    }
    if (a.kind == K::BitArray && b.kind == K::BitArray && (op == Op::Add || op == Op::Sub || op == Op::Mul)) {
        // + union, - difference, * intersection
        const std::vector<bool>&x = a.BitList(), &y = b.BitList();
        // The result is as long as the longer operand.
        std::vector<bool> r(std::max(x.size(), y.size()));
        for (size_t n = 0; n < r.size(); ++n) {
            // Positions past the end of the shorter array count as not set, so arrays of different
            // length can be combined.
            const bool p = n < x.size() && x[n], q = n < y.size() && y[n];
            r[n] = op == Op::Add ? p || q : op == Op::Sub ? p && !q : p && q;
        }
        return Value::Bits(std::move(r));
    }
    if (a.kind == K::Point3 || b.kind == K::Point3) return PointResult(op, a, b);
    // From here only numbers and times are accepted. The left operand is checked first, so it is
    // the one named when both are wrong.
    const bool aNumeric = a.IsNumber() || a.kind == K::Time, bNumeric = b.IsNumber() || b.kind == K::Time;
    if (!aNumeric) NotANumber(a);
    if (!bNumeric) NotANumber(b);
    const double x = Frames(a), y = Frames(b);
    if (IsComparison(op)) return Compare(op, x < y ? -1 : x > y ? 1 : 0);
    if (a.kind == K::Integer && b.kind == K::Integer && !(op == Op::Pow && b.i < 0)) return IntegerResult(op, a.i, b.i);
    // Float and time division would yield infinity or NaN for a zero divisor, so it fails as whole
    // division does.
    if (op == Op::Div && y == 0.0) Interpreter::Fail(L"Divide by zero");
    double r = 0.0;
    if (op == Op::Add) r = x + y;
    if (op == Op::Sub) r = x - y;
    if (op == Op::Mul) r = x * y;
    if (op == Op::Div) r = x / y;
    if (op == Op::Pow) r = std::pow(x, y);
    // One time operand makes the result a time, with the plain number taken as frames: 10f + 5 is
    // 15f, and 10f / 5f is 2f.
    if (a.kind == K::Time || b.kind == K::Time) {
        Ticks ticks = 0;
        // r may be too large for Ticks, so the conversion back is checked and not simply cast.
        if (!FramesToTicks(r, &ticks)) Interpreter::Fail(L"Time out of range: " + PrintForm(Value::Float(r)) + L"f");
        return Value::Time(ticks);
    }
    return Value::Float(r);
}

// The "as" operator. Text that cannot be read as a number gives undefined, so a script can test
// for it; values out of range and conversions that make no sense fail the script.
Value Convert(const Value& v, const Value& type) {
    if (type.kind != K::TypeName) Interpreter::Fail(L"Unable to convert: " + PrintForm(v) + L" to type: " + PrintForm(type));
    const std::wstring& to = type.Text();
    // Never returns, but is declared to give a Value so that each branch can end with return
    // fail().
    auto fail = [&]() -> Value { Interpreter::Fail(L"Unable to convert: " + PrintForm(v) + L" to type: " + to); };
    if (to == L"String") {
        // A stream converts to the text gathered in it, not to its printed form.
        if (v.kind == K::Stream) return Value::String(StreamOf(v)->content);
        return Value::String(FormatForm(v));
    }
    if (to == L"Name") {
        if (v.kind == K::String || v.kind == K::Name) return Value::Name(v.Text());
        return fail();
    }
    if (to == L"Integer64") {
        if (v.IsWhole()) return Value::Int64(v.AsInt64());
        if (v.kind == K::String) {
            const std::wstring& text = v.Text();
            wchar_t* end = nullptr;
            // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would be mistaken for a new one.
            errno = 0;
            const long long n = std::wcstoll(text.c_str(), &end, 10);
            // The digits must reach the end of the text; "12x" and an empty text give undefined.
            if (end == text.c_str() || *end != L'\0') return Value::Undefined();
            if (errno == ERANGE) Interpreter::Fail(L"Integer64 overflow: " + PrintForm(v) + L" as integer64");
            return Value::Int64(n);
        }
        if (v.kind == K::Float) {
            // The fraction is dropped toward zero: -2.7 becomes -2.
            const double whole = std::trunc(v.AsDouble());
            // The bounds are -2^63, which fits, and 2^63, which does not, hence >= and <. Written
            // as a negated test so that NaN, for which each comparison is false, also fails.
            if (!(whole >= -9.2233720368547758e18 && whole < 9.2233720368547758e18))
                Interpreter::Fail(L"Integer64 overflow: " + PrintForm(v) + L" as integer64");
            return Value::Int64(static_cast<int64_t>(whole));
        }
        return fail();
    }
    if (to == L"Integer" || to == L"Float" || to == L"Number") {
        std::optional<double> number;
        if (v.kind == K::Integer64 && to == L"Integer") {
            // Compared as whole numbers, without a detour through double.
            if (v.i64 < INT_MIN || v.i64 > INT_MAX) Interpreter::Fail(L"Integer overflow: " + PrintForm(v) + L" as integer");
            return Value::Int(static_cast<int>(v.i64));
        }
        // An Integer64 already is a number, so it keeps its kind and all its digits.
        if (v.kind == K::Integer64 && to == L"Number") return v;
        if (v.IsNumber()) number = v.AsDouble();
        // A time converts to its count of frames, not ticks.
        if (v.kind == K::Time) number = Frames(v);
        if (v.kind == K::String) {
            number = ParseNumber(v.Text());
            if (!number) return Value::Undefined();  // the language's answer for text that is no number
        }
        if (!number) return fail();
        // A Float asked for as Number stays a Float and keeps its fraction.
        if (to == L"Float" || (to == L"Number" && v.kind == K::Float)) return Value::Float(*number);
        const double whole = std::trunc(*number);
        // Tested after the fraction is gone, so 2147483647.5 still converts. The negated form
        // turns NaN away too.
        if (!(whole >= INT_MIN && whole <= INT_MAX)) Interpreter::Fail(L"Integer overflow: " + PrintForm(v) + L" as integer");
        return Value::Int(static_cast<int>(whole));
    }
    if (to == L"Time") {
        Ticks ticks = 0;
        if (v.kind == K::Time) return v;
        // A plain number is taken as frames; one too large for Ticks fails like a wrong kind.
        if (v.IsNumber() && FramesToTicks(v.AsDouble(), &ticks)) return Value::Time(ticks);
        return fail();
    }
    if (to == L"Array") {
        if (v.kind == K::Array) return Value::Array(v.List());
        if (v.kind == K::BitArray) {
            ValueList set;
            // Gives the positions of the set bits, counted from 1 as in scripts: bits on, off, on
            // become #(1, 3).
            for (size_t n = 0; n < v.BitList().size(); ++n)
                if (v.BitList()[n]) set.push_back(Value::Int(static_cast<int>(n + 1)));
            return Value::Array(std::move(set));
        }
        if (v.kind == K::String) {
            ValueList chars;
            for (wchar_t c : v.Text()) chars.push_back(Value::String(std::wstring(1, c)));
            return Value::Array(std::move(chars));
        }
        return fail();
    }
    // Only these exact lower-case words convert. Other text falls through to the class check,
    // which a string does not pass, and fails.
    if (to == L"BooleanClass" && v.kind == K::String) {
        if (v.Text() == L"true") return Value::Bool(true);
        if (v.Text() == L"false") return Value::Bool(false);
    }
    // Any other target works only when the value already has that class, and then it is returned
    // unchanged.
    if (ClassOfValue(v).Text() == to) return v;
    return fail();
}

// Keys are compared exactly, so key must already be lower case. None means this kind of value has
// no such property here.
std::optional<Value> ValueProperty(const Value& v, const std::wstring& key) {
    switch (v.kind) {
        case K::Array:
            if (key == L"count") return Value::Int(static_cast<int>(v.List().size()));
            break;
        case K::String:
            if (key == L"count") return Value::Int(static_cast<int>(v.Text().size()));
            break;
        case K::Dictionary:
            if (key == L"count") return Value::Int(static_cast<int>(DictionaryOf(v).Count()));
            if (key == L"keys") {
                ValueList keys;
                // KeyAt is read in index order, so keys follow the dictionary's own order.
                for (size_t n = 0; n < DictionaryOf(v).Count(); ++n) keys.push_back(DictionaryOf(v).KeyAt(n));
                return Value::Array(std::move(keys));
            }
            if (key == L"type") return Value::Name(KeyKindName(DictionaryOf(v).keyKind));
            break;
        case K::BitArray:
            // count is the length with unset positions included, numberset only the set ones: for
            // bits on, off, on they are 3 and 2.
            if (key == L"count") return Value::Int(static_cast<int>(v.BitList().size()));
            if (key == L"numberset")
                return Value::Int(static_cast<int>(std::count(v.BitList().begin(), v.BitList().end(), true)));
            break;
        case K::Color:
            if (key == L"r" || key == L"red") return Value::Float(v.p.x);
            if (key == L"g" || key == L"green") return Value::Float(v.p.y);
            if (key == L"b" || key == L"blue") return Value::Float(v.p.z);
            break;
        case K::Point3:
            if (key == L"x") return Value::Float(v.p.x);
            if (key == L"y") return Value::Float(v.p.y);
            if (key == L"z") return Value::Float(v.p.z);
            break;
        case K::Interval:
            if (key == L"start") return Value::Time(v.ticks);
            if (key == L"end") return Value::Time(v.ticks2);
            break;
        case K::Time:
            // May have a fraction when the time lies between two frames, whereas ticks is always
            // whole.
            if (key == L"frame") return Value::Float(Frames(v));
            if (key == L"ticks") return Value::Int(v.ticks);
            break;
        default: break;
    }
    return std::nullopt;
}

// Leaves v as it is and returns a changed value, which the caller has to store back where v came
// from. None means v has no such part.
std::optional<Value> WithComponent(const Value& v, const std::wstring& key, const Value& part) {
    // Index of the float to replace, in the order x, y, z or red, green, blue; -1 means the key
    // names none.
    int component = -1;
    if (v.kind == K::Point3) component = key == L"x" ? 0 : key == L"y" ? 1 : key == L"z" ? 2 : -1;
    if (v.kind == K::Color)
        component = key == L"r" || key == L"red" ? 0 : key == L"g" || key == L"green" ? 1 : key == L"b" || key == L"blue" ? 2 : -1;
    if (component >= 0) {
        if (!part.IsNumber()) NotANumber(part);
        Value changed = v;
        changed.p[component] = NarrowToFloat(part.AsDouble());
        return changed;
    }
    if (v.kind == K::Interval && (key == L"start" || key == L"end")) {
        // Goes through Convert, so a plain number is accepted as frames and anything that is not a
        // time or number fails.
        const Value t = Convert(part, Value::TypeName(L"Time"));
        // Replaces one end and keeps the other. The ends are not put in order here.
        return Value::Interval(key == L"start" ? t.ticks : v.ticks, key == L"end" ? t.ticks : v.ticks2);
    }
    return std::nullopt;
}

// These names are what Convert compares its target with, so changing one also changes which
// conversions succeed.
Value ClassOfValue(const Value& v) {
    switch (v.kind) {
        case K::Undefined: return Value::TypeName(L"UndefinedClass");
        case K::Unsupplied: return Value::TypeName(L"UnsuppliedClass");
        case K::Integer64: return Value::TypeName(L"Integer64");
        case K::Color: return Value::TypeName(L"Color");
        case K::Ok: return Value::TypeName(L"OkClass");
        case K::Boolean: return Value::TypeName(L"BooleanClass");
        case K::Integer: return Value::TypeName(L"Integer");
        case K::Float: return Value::TypeName(L"Float");
        case K::Time: return Value::TypeName(L"Time");
        case K::String: return Value::TypeName(L"String");
        case K::Name: return Value::TypeName(L"Name");
        case K::Point3: return Value::TypeName(L"Point3");
        case K::Interval: return Value::TypeName(L"Interval");
        case K::Array: return Value::TypeName(L"Array");
        case K::BitArray: return Value::TypeName(L"BitArray");
        case K::Dictionary: return Value::TypeName(L"Dictionary");
        // Values that belong to the host get their class from the model.
        case K::Node:
        case K::Class:
        case K::Interface:
        case K::InterfaceFunction:
        case K::HostValue: return Model().ClassOf(v);
        case K::TypeName: return Value::TypeName(L"Class");
        case K::Function: return Value::TypeName(L"Primitive");
        case K::ScriptFunction: return Value::TypeName(L"MAXScriptFunction");
        case K::StructDef: return Value::TypeName(L"StructDef");
        // The class of an instance is its struct definition itself, as a value sharing the same
        // reference, not just a name.
        case K::StructInstance: {
            Value type;
            type.kind = K::StructDef;
            type.ref = InstanceOf(v).type;
            return type;
        }
        // A stream value carries its class name as its text.
        case K::Stream: return Value::TypeName(v.Text());
        case K::Namespace: return Value::TypeName(L"StructDef");
    }
    return {};
}

Value SuperClassOfValue(const Value& v) {
    switch (v.kind) {
        case K::Integer:
        case K::Integer64:
        case K::Float: return Value::TypeName(L"Number");
        case K::Node:
        case K::Class:
        case K::Interface:
        case K::InterfaceFunction: return Model().SuperClassOf(v);
        default: return Value::TypeName(L"Value");
    }
}

}  // namespace mxs
