// Arrays: append, appendIfUnique, insertItem, deleteItem, findItem, sort, makeUniqueArray, join,
// copy, amin, amax. Arrays are shared: the functions that change one change it for every holder.
#include <algorithm>

#include "host/script/BuiltinSupport.h"
#include "host/script/Operators.h"

namespace mxs {

namespace {

// Gives the script's 1-based position of the first element equal to v, or 0 for none, so callers
// can use the result as a truth value: 7 in #(5, 7, 7) gives 2.
int FindIndex(const ValueList& list, const Value& v) {
    for (size_t n = 0; n < list.size(); ++n)
        if (Equal(list[n], v)) return static_cast<int>(n) + 1;
    return 0;
}

// Sorting and amin/amax compare numbers with numbers and strings with strings.
bool Less(const Value& a, const Value& b) {
    // Callers run CheckComparable first, so that only operands of kinds that compare reach
    // Arithmetic.
    const Value less = Arithmetic(Op::Lt, a, b);
    return less.b;
}

// Lets through lists made up of strings alone, or of numbers and times in any mix, and fails on
// anything else. Comparing each element's kind with the first is enough to find a mixed list.
void CheckComparable(const ValueList& list) {
    for (const Value& v : list)
        if (!v.IsNumber() && v.kind != Value::Kind::String && v.kind != Value::Kind::Time)
            Interpreter::Fail(L"Unable to compare: " + PrintForm(v));
    for (size_t n = 1; n < list.size(); ++n)
        if ((list[n].kind == Value::Kind::String) != (list[0].kind == Value::Kind::String))
            Interpreter::Fail(L"Unable to compare: " + PrintForm(list[0]) + L" and " + PrintForm(list[n]));
}

// A lone array argument is searched through its elements, otherwise the arguments themselves are
// the list: amax #(3, 9, 4) and amax 3 9 4 both give 9. An empty array gives undefined.
Value Extreme(const CallArguments& a, bool largest) {
    const ValueList& list = a.positional.size() == 1 && a.positional[0].kind == Value::Kind::Array
                                ? a.positional[0].List()
                                : a.positional;
    if (list.empty()) return Value::Undefined();
    CheckComparable(list);
    Value best = list[0];
    // The strict comparison keeps the earliest of equal values.
    for (const Value& v : list)
        if (largest ? Less(best, v) : Less(v, best)) best = v;
    return best;
}

}  // namespace

void AddArrayFunctions(BuiltinTable& t) {
    t.push_back({L"append", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     // ArrayArg yields the shared list itself, so other holders see the new
                     // element, and returning the argument lets calls be chained.
                     ArrayArg(a.positional[0]).push_back(a.positional[1]);
                     return a.positional[0];
                 }});
    t.push_back({L"appendIfUnique", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     ValueList& list = ArrayArg(a.positional[0]);
                     if (FindIndex(list, a.positional[1])) return Value::Bool(false);
                     list.push_back(a.positional[1]);
                     return Value::Bool(true);
                 }});
    t.push_back({L"insertItem", 3, 3, L"", [](Interpreter&, const CallArguments& a) {
                     ValueList& list = ArrayArg(a.positional[1]);
                     const int index = IntArg(a.positional[2]);
                     if (index < 1) Interpreter::Fail(L"Array index out of bounds: " + std::to_wstring(index));
                     // Inserting past the end first pads the list: at index 6 in a list of 3, it
                     // grows to 5 and the item becomes the 6th. Index 4 needs no padding, as
                     // resize(3) leaves the size alone.
                     if (index > static_cast<int>(list.size())) list.resize(index - 1);
                     list.insert(list.begin() + (index - 1), a.positional[0]);
                     return Value::OkValue();
                 }});
    t.push_back({L"deleteItem", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     ValueList& list = ArrayArg(a.positional[0]);
                     const int index = IntArg(a.positional[1]);
                     if (index < 1 || index > static_cast<int>(list.size()))
                         Interpreter::Fail(L"Array index out of bounds: " + std::to_wstring(index));
                     list.erase(list.begin() + (index - 1));
                     return a.positional[0];
                 }});
    t.push_back({L"findItem", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Int(FindIndex(ArrayArg(a.positional[0]), a.positional[1]));
                 }});
    t.push_back({L"sort", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     ValueList& list = ArrayArg(a.positional[0]);
                     // Checked before sorting, so a list that cannot be compared fails with its
                     // order untouched.
                     CheckComparable(list);
                     std::stable_sort(list.begin(), list.end(), Less);
                     return a.positional[0];
                 }});
    t.push_back({L"makeUniqueArray", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     ValueList unique;
                     // Fills a new array and leaves the argument alone; first occurrences stay in
                     // order, so #(3, 1, 3) gives #(3, 1).
                     for (const Value& v : ArrayArg(a.positional[0]))
                         if (!FindIndex(unique, v)) unique.push_back(v);
                     return Value::Array(std::move(unique));
                 }});
    t.push_back({L"join", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     ValueList& list = ArrayArg(a.positional[0]);
                     const ValueList more = ArrayArg(a.positional[1]);  // a copy: joining an array to itself
                     // A vector's own range may not be inserted into itself, as growth can move
                     // the elements being read; with the copy, #(1, 2) joined to itself gives #(1,
                     // 2, 1, 2).
                     list.insert(list.end(), more.begin(), more.end());
                     return a.positional[0];
                 }});
    t.push_back({L"copy", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& v = a.positional[0];
                     // The new array has its own list, but an array inside it is still shared with
                     // the original.
                     if (v.kind == Value::Kind::Array) return Value::Array(v.List());
                     if (v.kind == Value::Kind::Node) Interpreter::Fail(L"Not supported by this host: copy of a node");
                     return v;
                 }});
    t.push_back({L"amin", 1, -1, L"", [](Interpreter&, const CallArguments& a) { return Extreme(a, false); }});
    t.push_back({L"amax", 1, -1, L"", [](Interpreter&, const CallArguments& a) { return Extreme(a, true); }});
}

}  // namespace mxs
