// Numbers and points: abs, floor, ceil, sqrt, mod, pow, the trigonometry in degrees (sin, cos,
// tan, asin, acos, atan, atan2), exp, log, log10, degToRad, radToDeg, close_enough, random, seed;
// length, normalize, dot, cross, distance; color; the bit functions on integers.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <random>

#include "host/script/BuiltinSupport.h"

namespace mxs {

namespace {

// The static is built on the first call and then shared by random and seed. Until seed is called
// it holds the library's default seed, so each run of the program draws the same sequence.
std::mt19937& Generator() {
    static std::mt19937 generator;
    return generator;
}

// Gate for results that may leave the real numbers: sqrt -1 gives NaN and log 0 gives minus
// infinity, and both fail the script here instead of travelling on as a Float. function is the
// name shown in the message.
Value FloatResult(double r, const wchar_t* function) {
    if (!std::isfinite(r)) Interpreter::Fail(std::wstring(function) + L" has no number for this argument");
    return Value::Float(r);
}

// Degrees per radian, about 57.2958. Multiplying turns radians into degrees, dividing turns
// degrees into radians.
constexpr double kDegrees = 180.0 / M_PI;

// The reference points into v, so it is good only as long as the argument itself.
const Vector3& PointArg(const Value& v) {
    if (v.kind != Value::Kind::Point3) WrongType(v, L"Point3");
    return v.p;
}

// Each product is widened to double first, so large float components neither overflow nor lose
// digits before the square root that several callers take.
double Dot(const Vector3& a, const Vector3& b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }

// A function of one number: name, the function, the factor the argument is multiplied by first.
void AddUnary(BuiltinTable& t, const wchar_t* name, double (*f)(double), double argumentScale, double resultScale) {
    // The stored function outlives this call, so it captures its own copy of the name for the
    // error message.
    const std::wstring label = name;
    // The factors put degrees on the right side of f. For sin 30, 30 * (1 / 57.2958) = 0.5236 goes
    // in and 0.5 comes out; for asin 0.5, 0.5236 comes out of f and is scaled to 30. The check
    // runs on the scaled result, so asin 2 fails.
    t.push_back({name, 1, 1, L"", [=](Interpreter&, const CallArguments& a) {
                     return FloatResult(f(NumberArg(a.positional[0]) * argumentScale) * resultScale, label.c_str());
                 }});
}

// Widens to 64 bits with the sign kept, so an Integer -1 arrives as 64 one bits. Callers that care
// about the upper half must cut it off themselves.
int64_t BitArg(const Value& v) {
    if (!v.IsWhole()) WrongType(v, L"Integer");
    return v.AsInt64();
}

// A bit operation's result keeps the width of its operands: Integer64 when one is.
Value BitResult(const CallArguments& a, int64_t r) {
    // One Integer64 among the arguments is enough to make the result an Integer64.
    for (const Value& v : a.positional)
        if (v.kind == Value::Kind::Integer64) return Value::Int64(r);
    // Keeps the low 32 bits and reads them as a signed number: bit.not 0 computes 64 one bits,
    // which come back as the Integer -1.
    return Value::Int(static_cast<int32_t>(static_cast<uint32_t>(r)));
}

// bit.get/set number position: positions count from 1 (the lowest bit).
int BitPosition(const Value& v, const Value& number) {
    // The number being examined sets the width, not the kind of the position argument.
    const int width = number.kind == Value::Kind::Integer64 ? 64 : 32;
    const int position = IntArg(v);
    // Checked before the caller shifts, because shifting a 64-bit value by 64 or more, or by a
    // negative count, is undefined in C++.
    if (position < 1 || position > width) Interpreter::Fail(L"Bit position out of range: " + std::to_wstring(position));
    // From here on the position counts from 0: script position 1 is a shift by 0, and position 32
    // a shift by 31.
    return position - 1;
}

}  // namespace

// The bodies below index positional without looking at its size, so they depend on the call having
// been held to the argument counts written after each name.
void AddMathFunctions(BuiltinTable& t) {
    t.push_back({L"abs", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& v = a.positional[0];
                     // The kind of the argument is kept: a whole number gives a whole number of
                     // the same width, anything else goes through NumberArg and gives a Float.
                     if (v.kind == Value::Kind::Integer) {
                         // The lowest Integer, -2147483648, has no positive partner in 32 bits, so
                         // it must be refused before std::abs sees it.
                         if (v.i == INT_MIN) Interpreter::Fail(L"Integer overflow: abs " + std::to_wstring(v.i));
                         return Value::Int(std::abs(v.i));
                     }
                     if (v.kind == Value::Kind::Integer64) {
                         // Same limit at 64 bits: negating INT64_MIN would overflow.
                         if (v.i64 == INT64_MIN) Interpreter::Fail(L"Integer64 overflow: abs " + std::to_wstring(v.i64));
                         return Value::Int64(v.i64 < 0 ? -v.i64 : v.i64);
                     }
                     return Value::Float(std::fabs(NumberArg(v)));
                 }});
    t.push_back({L"floor", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     // The result stays a Float: floor 2.7 is 2.0, and floor -2.5 is -3.0.
                     return Value::Float(std::floor(NumberArg(a.positional[0])));
                 }});
    t.push_back({L"ceil", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Float(std::ceil(NumberArg(a.positional[0])));
                 }});
    t.push_back({L"sqrt", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return FloatResult(std::sqrt(NumberArg(a.positional[0])), L"sqrt");
                 }});
    t.push_back({L"mod", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const double y = NumberArg(a.positional[1]);
                     // Tested first so that a zero divisor gets the same message as the /
                     // operator; fmod would return NaN.
                     if (y == 0.0) Interpreter::Fail(L"Divide by zero");
                     // fmod takes the sign of the first argument: mod -7 3 is -1.0, not 2.0.
                     return FloatResult(std::fmod(NumberArg(a.positional[0]), y), L"mod");
                 }});
    t.push_back({L"pow", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     // Gives a Float even for two Integers, unlike the ^ operator, which keeps 2 ^
                     // 10 whole. A negative base with a fractional exponent is NaN and fails.
                     return FloatResult(std::pow(NumberArg(a.positional[0]), NumberArg(a.positional[1])), L"pow");
                 }});
    AddUnary(t, L"sin", std::sin, 1.0 / kDegrees, 1.0);
    AddUnary(t, L"cos", std::cos, 1.0 / kDegrees, 1.0);
    // tan 90 does not fail: the angle in radians is only close to a quarter turn, so the result is
    // huge but finite.
    AddUnary(t, L"tan", std::tan, 1.0 / kDegrees, 1.0);
    AddUnary(t, L"asin", std::asin, 1.0, kDegrees);
    AddUnary(t, L"acos", std::acos, 1.0, kDegrees);
    AddUnary(t, L"atan", std::atan, 1.0, kDegrees);
    AddUnary(t, L"exp", std::exp, 1.0, 1.0);
    AddUnary(t, L"log", std::log, 1.0, 1.0);
    AddUnary(t, L"log10", std::log10, 1.0, 1.0);
    // The scaling does all the work here, so the function passed in returns its argument
    // unchanged.
    AddUnary(t, L"degToRad", [](double x) { return x; }, 1.0 / kDegrees, 1.0);
    AddUnary(t, L"radToDeg", [](double x) { return x; }, 1.0, kDegrees);
    t.push_back({L"atan2", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     // The first argument is the y side and the second the x side, so the signs
                     // pick the quadrant: atan2 1 0 is 90 and atan2 -1 -1 is -135.
                     return FloatResult(std::atan2(NumberArg(a.positional[0]), NumberArg(a.positional[1])) * kDegrees,
                                        L"atan2");
                 }});
    // close_enough a b n: a and b differ by no more than n steps of a float's precision.
    t.push_back({L"close_enough", 3, 3, L"", [](Interpreter&, const CallArguments& a) {
                     const double x = NumberArg(a.positional[0]), y = NumberArg(a.positional[1]);
                     // The tolerance grows with the larger magnitude but never falls below that
                     // for 1.0, so values near zero can still match. For 1000 and n = 10 it is 10
                     // * 1.19e-7 * 1000, about 0.0012.
                     const double scale = std::max({std::fabs(x), std::fabs(y), 1.0});
                     return Value::Bool(std::fabs(x - y) <= IntArg(a.positional[2]) * FLT_EPSILON * scale);
                 }});
    t.push_back({L"length", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Vector3& p = PointArg(a.positional[0]);
                     return Value::Float(std::sqrt(Dot(p, p)));
                 }});
    t.push_back({L"normalize", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Vector3& p = PointArg(a.positional[0]);
                     const double length = std::sqrt(Dot(p, p));
                     // A zero vector has no direction and is returned as it is, which avoids
                     // dividing by zero.
                     return Value::Point(length > 0.0 ? p * static_cast<float>(1.0 / length) : p);
                 }});
    t.push_back({L"dot", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Float(Dot(PointArg(a.positional[0]), PointArg(a.positional[1])));
                 }});
    t.push_back({L"cross", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const Vector3 &p = PointArg(a.positional[0]), &q = PointArg(a.positional[1]);
                     // Right-handed order: cross [1,0,0] [0,1,0] is [0,0,1], and swapping the
                     // arguments flips the sign.
                     return Value::Point({p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x});
                 }});
    t.push_back({L"distance", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const Vector3 d = PointArg(a.positional[0]) - PointArg(a.positional[1]);
                     return Value::Float(std::sqrt(Dot(d, d)));
                 }});
    t.push_back({L"color", 3, 4, L"", [](Interpreter&, const CallArguments& a) {
                     Vector3 rgb;
                     // The first three arguments become red, green and blue, each narrowed from
                     // double to float.
                     for (int n = 0; n < 3; ++n) rgb[n] = NarrowToFloat(NumberArg(a.positional[n]));
                     return Value::Color(rgb);
                 }});
    t.push_back({L"bit.and", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return BitResult(a, BitArg(a.positional[0]) & BitArg(a.positional[1]));
                 }});
    t.push_back({L"bit.or", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return BitResult(a, BitArg(a.positional[0]) | BitArg(a.positional[1]));
                 }});
    t.push_back({L"bit.xor", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return BitResult(a, BitArg(a.positional[0]) ^ BitArg(a.positional[1]));
                 }});
    t.push_back({L"bit.not", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return BitResult(a, ~BitArg(a.positional[0]));
                 }});
    // bit.shift n k: left by k, right for negative k; bits shifted past the width are gone.
    t.push_back({L"bit.shift", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& v = a.positional[0];
                     const int width = v.kind == Value::Kind::Integer64 ? 64 : 32;
                     const int k = IntArg(a.positional[1]);
                     // A 32-bit value is cut to its own bits without its sign, so a right shift
                     // brings in zeros: bit.shift -1 -28 is 0xFFFFFFFF >> 28 = 15.
                     const uint64_t bits = width == 64 ? uint64_t(BitArg(v)) : uint64_t(uint32_t(BitArg(v)));
                     // Counts of the full width or more give 0 without shifting, as C++ leaves
                     // such shifts undefined. The test also keeps -k from being taken of the
                     // lowest int.
                     const uint64_t r = k >= width || k <= -width ? 0 : k >= 0 ? bits << k : bits >> -k;
                     return BitResult(a, int64_t(r));
                 }});
    t.push_back({L"bit.get", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const int position = BitPosition(a.positional[1], a.positional[0]);
                     // The sign bits added by widening do no harm, since the position is below the
                     // number's own width. For 5 (binary 101), position 1 is true and position 2
                     // false.
                     return Value::Bool((uint64_t(BitArg(a.positional[0])) >> position) & 1u);
                 }});
    t.push_back({L"bit.set", 3, 3, L"", [](Interpreter&, const CallArguments& a) {
                     const int position = BitPosition(a.positional[1], a.positional[0]);
                     uint64_t bits = uint64_t(BitArg(a.positional[0]));
                     // Either ORs the bit in or masks it out, leaving the others alone: bit.set 5
                     // 2 true is 101 | 010 = 7.
                     bits = BoolArg(a.positional[2]) ? bits | (uint64_t(1) << position) : bits & ~(uint64_t(1) << position);
                     return BitResult(a, int64_t(bits));
                 }});
    t.push_back({L"random", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const Value &low = a.positional[0], &high = a.positional[1];
                     // Two points are drawn component by component, giving a point inside the box
                     // they span.
                     if (low.kind == Value::Kind::Point3 && high.kind == Value::Kind::Point3) {
                         Vector3 p;
                         for (int n = 0; n < 3; ++n) {
                             if (!std::isfinite(low.p[n]) || !std::isfinite(high.p[n]))
                                 Interpreter::Fail(L"random needs finite numbers");
                             // The distribution needs its lower bound first, so min and max let
                             // the script give the bounds in either order.
                             std::uniform_real_distribution<float> pick(std::min(low.p[n], high.p[n]), std::max(low.p[n], high.p[n]));
                             p[n] = pick(Generator());
                         }
                         return Value::Point(p);
                     }
                     if (low.kind == Value::Kind::Integer && high.kind == Value::Kind::Integer) {
                         // Two Integers give an Integer with both ends possible: random 1 6 can
                         // return 1 and 6.
                         std::uniform_int_distribution<int> pick(std::min(low.i, high.i), std::max(low.i, high.i));
                         return Value::Int(pick(Generator()));
                     }
                     // Other pairs, an Integer with a Float included, are drawn as doubles and
                     // give a Float.
                     const double x = NumberArg(low), y = NumberArg(high);
                     if (!std::isfinite(x) || !std::isfinite(y)) Interpreter::Fail(L"random needs finite numbers");
                     std::uniform_real_distribution<double> pick(std::min(x, y), std::max(x, y));
                     return Value::Float(pick(Generator()));
                 }});
    t.push_back({L"seed", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     // Restarts the shared generator, so the same seed followed by the same calls
                     // repeats the same values. A negative seed wraps to an unsigned one.
                     Generator().seed(static_cast<unsigned>(IntArg(a.positional[0])));
                     return Value::OkValue();
                 }});
}

}  // namespace mxs
