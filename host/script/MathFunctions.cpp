// Numbers: abs, floor, ceil, sqrt, mod, pow, sin, cos, random and seed.
#include <climits>
#include <cmath>
#include <random>

#include "host/script/BuiltinSupport.h"

namespace mxs {

namespace {

// One generator serves both random and seed. It starts from the standard's fixed default seed, so
// without a call of seed each run of the program draws the same sequence.
std::mt19937& Generator() {
    static std::mt19937 generator;
    return generator;
}

// Turns infinities and NaN into a script error naming the function, so sqrt -1 or pow 10 400 fails
// instead of handing on a value that is no number.
Value FloatResult(double r, const wchar_t* function) {
    if (!std::isfinite(r)) Interpreter::Fail(std::wstring(function) + L" has no number for this argument");
    return Value::Float(r);
}

}  // namespace

// The handlers index positional without checking its size, so they depend on the caller having
// supplied the arguments.
void AddMathFunctions(BuiltinTable& t) {
    t.push_back({L"abs", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& v = a.positional[0];
                     if (v.kind == Value::Kind::Integer) {
                         // The magnitude of INT_MIN is one above INT_MAX, so std::abs would
                         // overflow here.
                         if (v.i == INT_MIN) Interpreter::Fail(L"Integer overflow: abs " + std::to_wstring(v.i));
                         return Value::Int(std::abs(v.i));
                     }
                     return Value::Float(std::fabs(NumberArg(v)));
                 }});
    t.push_back({L"floor", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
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
                     // fmod gives NaN for a zero divisor; testing first gives the script the
                     // clearer message.
                     if (y == 0.0) Interpreter::Fail(L"Divide by zero");
                     // fmod keeps the sign of the first argument: mod -7 3 gives -1, not 2.
                     return FloatResult(std::fmod(NumberArg(a.positional[0]), y), L"mod");
                 }});
    t.push_back({L"pow", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return FloatResult(std::pow(NumberArg(a.positional[0]), NumberArg(a.positional[1])), L"pow");
                 }});
    t.push_back({L"sin", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     // Angles are in degrees: 30 becomes pi/6 and gives 0.5.
                     return FloatResult(std::sin(NumberArg(a.positional[0]) * M_PI / 180.0), L"sin");
                 }});
    t.push_back({L"cos", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return FloatResult(std::cos(NumberArg(a.positional[0]) * M_PI / 180.0), L"cos");
                 }});
    t.push_back({L"random", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const Value &low = a.positional[0], &high = a.positional[1];
                     if (low.kind == Value::Kind::Integer && high.kind == Value::Kind::Integer) {
                         // Both ends can be drawn, and the bounds may come in either order: random
                         // 6 1 picks from 1 to 6. The distribution requires the lower bound first.
                         std::uniform_int_distribution<int> pick(std::min(low.i, high.i), std::max(low.i, high.i));
                         return Value::Int(pick(Generator()));
                     }
                     const double x = NumberArg(low), y = NumberArg(high);
                     // The real distribution has no defined result for infinite or NaN bounds.
                     if (!std::isfinite(x) || !std::isfinite(y)) Interpreter::Fail(L"random needs finite numbers");
                     std::uniform_real_distribution<double> pick(std::min(x, y), std::max(x, y));
                     return Value::Float(pick(Generator()));
                 }});
    t.push_back({L"seed", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     // A negative seed wraps to unsigned: -1 seeds with 4294967295.
                     Generator().seed(static_cast<unsigned>(IntArg(a.positional[0])));
                     return Value::OkValue();
                 }});
}

}  // namespace mxs
