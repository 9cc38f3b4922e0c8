// Arrays: append, appendIfUnique, insertItem, deleteItem, findItem, sort, qsort, makeUniqueArray,
// join, copy, deepCopy, amin, amax. Arrays are shared: the functions that change one change it for every holder.
#include <algorithm>
#include <unordered_map>

#include "host/script/BuiltinSupport.h"
#include "host/script/Dictionary.h"
#include "host/script/ObjectModel.h"
#include "host/script/Operators.h"
#include "host/script/Structs.h"
#include "host/script/TextLimits.h"
#include "platform/Text.h"

namespace mxs {

namespace {

// Gives the position counted from 1, as scripts count, and 0 for not found, so callers can also
// use the result as a yes or no. The search is linear and stops at the first equal element.
int FindIndex(const ValueList& list, const Value& v) {
    for (size_t n = 0; n < list.size(); ++n)
        if (Equal(list[n], v)) return static_cast<int>(n) + 1;
    return 0;
}

// Sorting and amin/amax compare numbers with numbers and strings with strings.
bool Less(const Value& a, const Value& b) {
    // The comparison is the script's own < operator, whose result carries the answer in its
    // boolean field.
    const Value less = Arithmetic(Op::Lt, a, b);
    return less.b;
}

// Run before any sorting or searching for an extreme, so that an unsuitable list fails before
// anything has moved. The first pass admits numbers, strings and times; the second refuses a mix
// of strings with the other two. Numbers and times may stand together. An empty list passes.
void CheckComparable(const ValueList& list) {
    for (const Value& v : list)
        if (!v.IsNumber() && v.kind != Value::Kind::String && v.kind != Value::Kind::Time)
            Interpreter::Fail(L"Unable to compare: " + PrintForm(v));
    for (size_t n = 1; n < list.size(); ++n)
        if ((list[n].kind == Value::Kind::String) != (list[0].kind == Value::Kind::String))
            Interpreter::Fail(L"Unable to compare: " + PrintForm(list[0]) + L" and " + PrintForm(list[n]));
}

// A single array argument stands for its elements; otherwise the arguments themselves are
// compared. So amax #(3, 7, 5) and amax 3 7 5 both give 7.
Value Extreme(const CallArguments& a, bool largest) {
    const ValueList& list = a.positional.size() == 1 && a.positional[0].kind == Value::Kind::Array
                                ? a.positional[0].List()
                                : a.positional;
    // Must come before list[0] is read below; an empty array gives undefined instead of an error.
    if (list.empty()) return Value::Undefined();
    CheckComparable(list);
    // The comparisons below are strict, so among equal values the first one is kept.
    Value best = list[0];
    for (const Value& v : list)
        if (largest ? Less(best, v) : Less(v, best)) best = v;
    return best;
}

// Sorts values of one kind of number by their numbers alone, which move faster than values.
template <class Key, class Make>
void SortAsNumbers(ValueList& list, Key key, Make make) {
    // Each element is rebuilt from its key alone, so this suits only lists where the key holds
    // everything the value has to say. The caller makes sure that all elements are of the one kind
    // make produces.
    std::vector<decltype(key(list[0]))> numbers;
    numbers.reserve(list.size());
    for (const Value& v : list) numbers.push_back(key(v));
    std::stable_sort(numbers.begin(), numbers.end());
    for (size_t n = 0; n < list.size(); ++n) list[n] = make(numbers[n]);
}

// Sorts by a script's comparison (negative: a before b), a stable merge sort: a comparison that
// contradicts itself gives some order, never a fault. Sorted aside: an error keeps the array.
void SortBy(Interpreter& in, ValueList& list, const Value& compare, const CallArguments& extra) {
    // One argument set serves every comparison: the extra keywords are stored once and only the
    // two positional values change from call to call.
    CallArguments args;
    args.keywords = extra.keywords;
    args.positional.resize(2);
    auto before = [&](const Value& a, const Value& b) {
        args.positional[0] = a;
        args.positional[1] = b;
        // Runs script code, which may fail at any comparison; until the last line the results are
        // held only in items and scratch.
        const Value order = in.Call(compare, args);
        if (!order.IsNumber()) Interpreter::Fail(L"qsort: the comparison gave " + PrintForm(order) + L", not a number");
        return order.AsDouble() < 0;
    };
    ValueList items = list, scratch(items.size());
    // Merges neighbouring sorted runs of width elements from items into scratch, then doubles the
    // width. With 3, 1, 2 the first pass merges 3 and 1 and carries 2 over, giving 1, 3, 2; the
    // second merges 1, 3 with 2 into 1, 2, 3. Lists of none or one skip the loop.
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
            // Both bounds are clamped to the list's end. With 5 items, width 2 and lo 4, mid and
            // hi are both 5: the right run is empty and the last item is just carried over.
            const size_t mid = std::min(lo + width, items.size()), hi = std::min(lo + 2 * width, items.size());
            // The right-hand item goes first only if it is strictly before the left-hand one. A
            // comparison of 0 takes the left one, which keeps equal items in their order.
            size_t i = lo, j = mid, out = lo;
            while (i < mid && j < hi) scratch[out++] = before(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid) scratch[out++] = items[i++];
            while (j < hi) scratch[out++] = items[j++];
        }
        // The merged pass becomes the input of the next; the old items serve as the buffer to
        // overwrite.
        items.swap(scratch);
    }
    list = std::move(items);
}

// A copy of v whose arrays and struct instances are copies too; one met again is the same copy.
Value DeepCopy(const Value& v, std::unordered_map<const ArrayData*, Value>& copies) {
    // Values without a container end the recursion and are returned as they are.
    if (!v.Container()) return v;
    if (auto it = copies.find(v.Container()); it != copies.end()) return it->second;
    Value copy = v.kind == Value::Kind::Array        ? Value::Array({})
                 : v.kind == Value::Kind::Dictionary ? NewDictionary(DictionaryOf(v).keyKind)
                                                     : CopyInstance(v);
    // Recorded before the elements are visited: an array that contains itself then finds its own
    // copy here instead of recursing without end. It also keeps sharing intact, so an array held
    // twice is copied once and the copy is held twice.
    copies.emplace(v.Container(), copy);
    const ValueList items = v.Container()->items;
    if (v.kind == Value::Kind::Dictionary) {
        // A dictionary's items alternate key, value, hence the step of 2. Keys are taken over as
        // they are; only the values are copied deeply.
        for (size_t n = 0; n + 1 < items.size(); n += 2) DictionaryOf(copy).Put(items[n], DeepCopy(items[n + 1], copies));
        return copy;
    }
    ValueList& copied = copy.Container()->items;
    // CopyInstance may have filled the new instance with the original's items; they are dropped so
    // that the deep copies take their places in the same order.
    copied.clear();
    for (const Value& item : items) copied.push_back(DeepCopy(item, copies));
    return copy;
}

DictionaryData& DictionaryArg(const Value& v) {
    if (v.kind != Value::Kind::Dictionary) WrongType(v, L"Dictionary");
    return DictionaryOf(v);
}

}  // namespace

// Each row gives the script name, the least and greatest number of positional arguments (-1 for no
// upper limit), the keywords accepted (* for any) and the function. The functions index
// a.positional without testing its size, so the limits must match what each body reads.
void AddArrayFunctions(BuiltinTable& t) {
    // append array v; append string s: the string itself grows, for every holder of it.
    t.push_back({L"append", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& target = a.positional[0];
                     if (target.kind == Value::Kind::String) {
                         // The combined length is checked before the text grows, so a refused
                         // append leaves the string as it was.
                         CheckTextLength(target.Text().size() + TextArg(a.positional[1]).size(), L"append");
                         target.ref->text += TextArg(a.positional[1]);
                         return target;
                     }
                     // An array marked as a model collection is offered to the object model first.
                     // Only if that declines does the value go into the list like any other.
                     if (target.kind == Value::Kind::Array && target.Items()->modelCollection &&
                         Model().Append(target, a.positional[1]))
                         return target;  // a node's children
                     ArrayArg(target).push_back(a.positional[1]);
                     return target;
                 }});
    t.push_back({L"appendIfUnique", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     ValueList& list = ArrayArg(a.positional[0]);
                     // Any position from 1 up counts as found; the array then stays unchanged and
                     // the script gets false.
                     if (FindIndex(list, a.positional[1])) return Value::Bool(false);
                     list.push_back(a.positional[1]);
                     return Value::Bool(true);
                 }});
    t.push_back({L"insertItem", 3, 3, L"", [](Interpreter&, const CallArguments& a) {
                     // The item comes first in the call, the array second and the index third.
                     ValueList& list = ArrayArg(a.positional[1]);
                     const int index = IntArg(a.positional[2]);
                     if (index < 1) Interpreter::Fail(L"Array index out of bounds: " + std::to_wstring(index));
                     // An index past the end first pads the list with default values. With 2
                     // elements and index 5 the list grows to 4 and the item becomes the fifth.
                     // Index size + 1 needs no padding and simply appends; a smaller index moves
                     // the later elements up by one.
                     if (index > static_cast<int>(list.size())) list.resize(index - 1);
                     list.insert(list.begin() + (index - 1), a.positional[0]);
                     return Value::OkValue();
                 }});
    t.push_back({L"deleteItem", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     ValueList& list = ArrayArg(a.positional[0]);
                     const int index = IntArg(a.positional[1]);
                     // Indices run from 1 to the size, both included: with 3 elements, 3 removes
                     // the last, while 0 and 4 fail. On an empty array every index fails.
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
                     // Everything below relies on this check. The branches then run from the
                     // narrowest to the widest: floats alone, integers alone, whole numbers of
                     // mixed kinds compared as 64-bit integers, and last the script's own
                     // comparison, which strings and times need. Each branch sorts in place and is
                     // stable. An empty list takes the first branch and stays empty.
                     CheckComparable(list);
                     // Floats alone or integers alone, the common cases, sort as plain numbers.
                     if (std::all_of(list.begin(), list.end(), [](const Value& v) { return v.kind == Value::Kind::Float && v.f == v.f; }))
                         SortAsNumbers(list, [](const Value& v) { return v.f; }, [](float f) { return Value::Float(f); });
                     else if (std::all_of(list.begin(), list.end(), [](const Value& v) { return v.kind == Value::Kind::Integer; }))
                         SortAsNumbers(list, [](const Value& v) { return v.i; }, Value::Int);
                     else if (std::all_of(list.begin(), list.end(), [](const Value& v) { return v.IsWhole(); }))
                         std::stable_sort(list.begin(), list.end(),
                                          [](const Value& x, const Value& y) { return x.AsInt64() < y.AsInt64(); });
                     else
                         std::stable_sort(list.begin(), list.end(), Less);
                     return a.positional[0];
                 }});
    t.push_back({L"makeUniqueArray", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     // Collected in a new array, so the argument is unchanged. The first of equal
                     // values stays in its place: 1, 2, 1, 3, 2 gives 1, 2, 3. Each element is
                     // compared with those already kept, so the time grows with the square of the
                     // number of distinct values.
                     ValueList unique;
                     for (const Value& v : ArrayArg(a.positional[0]))
                         if (!FindIndex(unique, v)) unique.push_back(v);
                     return Value::Array(std::move(unique));
                 }});
    t.push_back({L"join", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     ValueList& list = ArrayArg(a.positional[0]);
                     const ValueList more = ArrayArg(a.positional[1]);  // a copy: joining an array to itself
                     list.insert(list.end(), more.begin(), more.end());
                     return a.positional[0];
                 }});
    // Dictionary [#name|#string|#integer] [#(key, value) ...]
    t.push_back({L"dictionary", 0, -1, L"", [](Interpreter&, const CallArguments& a) {
                     // Keys are names unless the first argument says otherwise. A leading name can
                     // only be the key type, because entries must be arrays; first then skips it,
                     // so Dictionary #string #("a", 1) starts reading entries at the second
                     // argument.
                     Value::Kind keys = Value::Kind::Name;
                     size_t first = 0;
                     if (!a.positional.empty() && a.positional[0].kind == Value::Kind::Name) {
                         const std::wstring type = platform::ToLowerAscii(a.positional[0].Text());
                         if (type == L"string") keys = Value::Kind::String;
                         else if (type == L"integer") keys = Value::Kind::Integer;
                         else if (type != L"name") Interpreter::Fail(L"Dictionary: keys are #name, #string or #integer, not #" + type);
                         first = 1;
                     }
                     Value d = NewDictionary(keys);
                     for (size_t n = first; n < a.positional.size(); ++n) {
                         const ValueList& pair = ArrayArg(a.positional[n]);
                         if (pair.size() != 2) Interpreter::Fail(L"Dictionary: each entry is #(key, value)");
                         DictionaryOf(d).Put(pair[0], pair[1]);
                     }
                     return d;
                 }});
    t.push_back({L"putDictValue", 3, 3, L"putOnlyIfNew:", [](Interpreter&, const CallArguments& a) {
                     DictionaryData& d = DictionaryArg(a.positional[0]);
                     // The lookup matters only when the keyword is true; without it an existing
                     // key's value is replaced. False tells the script that nothing was stored.
                     if (BoolKeyword(a, L"putOnlyIfNew", false) && d.Find(a.positional[1])) return Value::Bool(false);
                     d.Put(a.positional[1], a.positional[2]);
                     return Value::Bool(true);
                 }});
    t.push_back({L"getDictValue", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     // Find gives a null pointer for a missing key, which becomes undefined here.
                     // A key stored with the value undefined looks the same to the script;
                     // hasDictValue tells the two apart, since it tests the pointer.
                     const Value* value = DictionaryArg(a.positional[0]).Find(a.positional[1]);
                     return value ? *value : Value::Undefined();
                 }});
    t.push_back({L"hasDictValue", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Bool(DictionaryArg(a.positional[0]).Find(a.positional[1]) != nullptr);
                 }});
    t.push_back({L"removeDictValue", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Bool(DictionaryArg(a.positional[0]).Remove(a.positional[1]));
                 }});
    t.push_back({L"getDictKeys", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     // The keys go into a new array, so sorting or changing that array leaves the
                     // dictionary's own list of keys alone.
                     ValueList keys;
                     const DictionaryData& d = DictionaryArg(a.positional[0]);
                     for (size_t n = 0; n < d.Count(); ++n) keys.push_back(d.KeyAt(n));
                     return Value::Array(std::move(keys));
                 }});
    // qsort array fn [start:] [end:] [other keywords, handed to fn]: fn a b gives a's order to b.
    t.push_back({L"qsort", 2, 2, L"*", [](Interpreter& in, const CallArguments& a) {
                     ValueList& list = ArrayArg(a.positional[0]);
                     CallArguments extra;
                     // Without keywords the range is the whole array; the end counts as included.
                     int start = 1, end = static_cast<int>(list.size());
                     for (const auto& [name, value] : a.keywords) {
                         if (platform::EqualsNoCase(name, L"start")) start = IntArg(value);
                         else if (platform::EqualsNoCase(name, L"end")) end = IntArg(value);
                         else extra.keywords.emplace_back(name, value);
                     }
                     // start may be one past end, which means an empty range. An empty array needs
                     // this: its defaults are start 1 and end 0, and it sorts to nothing instead
                     // of failing.
                     if (start < 1 || end > static_cast<int>(list.size()) || start > end + 1)
                         Interpreter::Fail(L"qsort: start: and end: out of range");
                     // The range turns into iterators with only start reduced by one, as the
                     // second iterator is exclusive: start 2 and end 4 take the second to fourth
                     // elements.
                     ValueList part(list.begin() + (start - 1), list.begin() + end);
                     SortBy(in, part, a.positional[1], extra);
                     // Reached only when every comparison succeeded. Elements outside the range
                     // keep their places.
                     std::move(part.begin(), part.end(), list.begin() + (start - 1));
                     return Value::OkValue();
                 }});
    t.push_back({L"deepCopy", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     if (a.positional[0].kind == Value::Kind::Node)
                         Interpreter::Fail(L"Not supported by this host: copy of a node");
                     // Lives for this one call: sharing is kept within a single copy, while a
                     // second deepCopy of the same array gives separate arrays.
                     std::unordered_map<const ArrayData*, Value> copies;
                     return DeepCopy(a.positional[0], copies);
                 }});
    // copy array #nomap: this host keeps no maps of arrays; the name is accepted.
    t.push_back({L"copy", 1, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& v = a.positional[0];
                     // Only the outer array is new. Its elements are the same values, so an array
                     // nested inside is still shared with the original; deepCopy separates those
                     // too.
                     if (v.kind == Value::Kind::Array) return Value::Array(v.List());
                     if (v.kind == Value::Kind::StructInstance) return CopyInstance(v);
                     if (v.kind == Value::Kind::BitArray) return Value::Bits(v.BitList());
                     if (v.kind == Value::Kind::Dictionary) {
                         Value copy = NewDictionary(DictionaryOf(v).keyKind);
                         const DictionaryData& from = DictionaryOf(v);
                         // Entries are put one by one into a dictionary of the same key kind; as
                         // with arrays, the values themselves are not copied deeply.
                         for (size_t n = 0; n < from.Count(); ++n) DictionaryOf(copy).Put(from.KeyAt(n), from.ValueAt(n));
                         return copy;
                     }
                     if (v.kind == Value::Kind::Node) Interpreter::Fail(L"Not supported by this host: copy of a node");
                     return v;
                 }});
    // At least one argument is required, so an empty result can come only from an empty array.
    t.push_back({L"amin", 1, -1, L"", [](Interpreter&, const CallArguments& a) { return Extreme(a, false); }});
    t.push_back({L"amax", 1, -1, L"", [](Interpreter&, const CallArguments& a) { return Extreme(a, true); }});
}

}  // namespace mxs
