/*
 * Builds, prints and compares script values, and frees the arrays they share. The makers set a
 * kind and then the field or shared data that belongs to it; printing and comparison switch on
 * that kind. Containers enter the thread's current registry when constructed and leave it when
 * destroyed, so that the registry can break cycles that counting holders would never free. Times
 * and frames are converted at the rate the object model gives, and scene values are described by
 * that model.
 */
#include "host/script/Value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "host/script/Builtins.h"
#include "host/script/Dictionary.h"
#include "host/script/ObjectModel.h"
#include "host/script/TextLimits.h"
#include "host/script/Structs.h"
#include "platform/Text.h"

namespace mxs {

Value Value::Float(double v) {
    Value x = Make(Kind::Float);
    x.f = NarrowToFloat(v);
    return x;
}

// The range is tested first because converting a double beyond a float's range is undefined in
// C++. NaN fails both tests and passes through the cast as NaN.
float NarrowToFloat(double v) {
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}
Value Value::String(std::wstring v) {
    Value x = Make(Kind::String);
    x.SetText(std::move(v));
    return x;
}
Value Value::Name(std::wstring v) {
    Value x = Make(Kind::Name);
    x.SetText(std::move(v));
    return x;
}
Value Value::Point(const Vector3& v) {
    Value x = Make(Kind::Point3);
    x.p = v;
    return x;
}
Value Value::Interval(Ticks start, Ticks end) {
    Value x = Make(Kind::Interval);
    x.ticks = start;
    x.ticks2 = end;
    return x;
}
Value Value::Array(ValueList v) {
    Value x = Make(Kind::Array);
    // Constructing the ArrayData also enters it in the current registry, if there is one.
    x.ref = SharedRef(new ArrayData(std::move(v)));
    return x;
}
Value Value::Bits(std::vector<bool> bits) {
    auto* data = new BitArrayData;
    data->bits = std::move(bits);
    return Shared(Kind::BitArray, data);
}

Value Value::Class(ClassDesc* cd) {
    Value x = Make(Kind::Class);
    x.cls = cd;
    return x;
}
Value Value::TypeName(std::wstring name) {
    Value x = Make(Kind::TypeName);
    x.SetText(std::move(name));
    return x;
}
Value Value::Shared(Kind kind, SharedData* data) {
    Value x = Make(kind);
    x.ref = SharedRef(data);
    return x;
}

// The result is a reference, so a value without shared data answers with a static empty string
// that outlives the call.
const std::wstring& Value::Text() const {
    static const std::wstring none;
    return ref ? ref->text : none;
}

void Value::AppendText(const std::wstring& more) {
    // Checked before anything is changed, so an append that is too long leaves the value as it
    // was.
    CheckTextLength(Text().size() + more.size(), L"\"+\"");
    // With other holders the joined text becomes a new one: if a and b share "x" and "y" is
    // appended to a, a holds "xy" and b still "x". A value without any text takes this way too.
    if (!ref || ref.use_count() > 1) SetText(Text() + more);
    else ref->text += more;
}

namespace {
// Null until MakeCurrent sets it; arrays made meanwhile belong to no registry.
thread_local ArrayRegistry* currentRegistry = nullptr;
}  // namespace

// Puts the array at the front of the registry's doubly linked list. The array remembers its
// registry, so it later leaves the right list even if another one has become current.
void ArrayData::Register() {
    registry = currentRegistry;
    if (!registry) return;
    next = registry->first;
    if (next) next->previous = this;
    registry->first = this;
}

ArrayData::~ArrayData() {
    // Unlinking needs no search. The first array has no previous one, so the registry's head moves
    // on instead.
    if (registry) {
        (previous ? previous->next : registry->first) = next;
        if (next) next->previous = previous;
    }
    // While one array is being freed, the arrays it held are queued instead of freed inside it.
    thread_local std::vector<SharedRef>* queue = nullptr;
    std::vector<SharedRef> nested;
    for (Value& v : items)
        if (v.Container()) nested.push_back(std::move(v.ref));
    // Running inside the release loop of another array's destructor: hand the nested references to
    // that loop and return, which keeps the stack flat.
    if (queue) {
        for (auto& a : nested) queue->push_back(std::move(a));
        return;
    }
    // The outermost destructor lends its own list as the queue. If a holds b and b holds c,
    // freeing a queues b; freeing b adds c to the same list and returns; the loop then frees c.
    queue = &nested;
    while (!nested.empty()) {
        // Taken off the list before it is released at the end of the turn, since that release may
        // push to the same vector.
        SharedRef next = std::move(nested.back());
        nested.pop_back();
    }
    // The queue points to a local of this call, so it must be cleared before the call ends.
    queue = nullptr;
}

// Clears the links of the arrays that outlive the registry; otherwise their destructors would
// unlink themselves from a list that is gone.
ArrayRegistry::~ArrayRegistry() {
    while (first) {
        ArrayData* a = first;
        first = a->next;
        a->registry = nullptr;
        a->previous = a->next = nullptr;
    }
}

// Breaks cycles by moving the elements out of their containers. If a and b hold only each other,
// both counts stay at 1 until taken is destroyed on return, which drops both references and frees
// both arrays.
void ArrayRegistry::EmptyArraysHoldingArrays() {
    // All elements are taken out before any is freed: freeing them frees arrays of the list.
    std::vector<ValueList> taken;
    for (ArrayData* a = first; a; a = a->next)
        if (std::any_of(a->items.begin(), a->items.end(), [](const Value& v) { return v.Container(); }))
            taken.push_back(std::move(a->items));
}

// Returns the registry that was current before, so that a caller can put it back afterwards.
ArrayRegistry* ArrayRegistry::MakeCurrent(ArrayRegistry* registry) { return std::exchange(currentRegistry, registry); }

int TicksPerFrame() { return Model().TicksPerFrame(); }

// Rounds to the nearest tick: at 160 ticks a frame, 1.5 frames give 240. On failure ticks is left
// untouched.
bool FramesToTicks(double frames, Ticks* ticks) {
    const double t = std::round(frames * TicksPerFrame());
    // Both ends are excluded because they stand for the ends of time. The test is written as a
    // negation so that NaN, which fails every comparison, is rejected before the cast.
    if (!(t > double(kTicksMin) && t < double(kTicksMax))) return false;
    *ticks = static_cast<Ticks>(t);
    return true;
}

namespace {

std::wstring FloatText(double v) {
    if (v == 0.0) v = 0.0;  // no negative zero: -0.0 shows as 0.0
    wchar_t text[64];
    std::swprintf(text, 64, L"%.6g", v);
    std::wstring s = text;
    // Marks a whole result as a float: 5 shows as 5.0. 1e+06, inf and nan each contain one of the
    // letters looked for and stay as they are.
    if (s.find_first_of(L".ein") == std::wstring::npos) s += L".0";
    return s;
}

// A point's coordinates: whole numbers without a decimal point, as the listener shows them.
std::wstring CoordinateText(float v) {
    if (v == 0.0f) v = 0.0f;  // no negative zero
    wchar_t text[64];
    std::swprintf(text, 64, L"%g", double(v));
    return text;
}

std::wstring Quoted(const std::wstring& s) {
    std::wstring out = L"\"";
    for (size_t n = 0; n < s.size(); ++n) {
        const wchar_t c = s[n];
        switch (c) {
            case L'"': out += L"\\\""; break;
            // A backslash right before % stays single; elsewhere it is doubled.
            case L'\\': out += n + 1 < s.size() && s[n + 1] == L'%' ? L"\\" : L"\\\\"; break;
            case L'\n': out += L"\\n"; break;
            case L'\t': out += L"\\t"; break;
            case L'\r': out += L"\\r"; break;
            default: out += c;
        }
    }
    return out + L"\"";
}

// Shows ticks as frames: at 160 ticks a frame, 320 gives 2f and 240 gives 1.5f.
std::wstring TimeText(Ticks ticks) {
    const int perFrame = TicksPerFrame();
    if (ticks % perFrame == 0) return std::to_wstring(ticks / perFrame) + L"f";
    return FloatText(double(ticks) / perFrame) + L"f";
}

// Printing recurses into nested containers, so this bounds the stack it uses.
constexpr int kMaxPrintDepth = 100;

// Writes one value as text. Each printer serves a single outer call, because quoting, once turned
// on by a container, stays on.
class Printer {
public:
    explicit Printer(bool quote) : quoteStrings(quote) {}

    std::wstring Text(const Value& v) {
        using K = Value::Kind;
        switch (v.kind) {
            case K::Undefined: return L"undefined";
            case K::Unsupplied: return L"unsupplied";
            case K::Integer64: return std::to_wstring(v.i64) + L"L";
            case K::Color:
                return L"(color " + CoordinateText(v.p.x) + L" " + CoordinateText(v.p.y) + L" " + CoordinateText(v.p.z) + L")";
            case K::Ok: return L"OK";
            case K::Boolean: return v.b ? L"true" : L"false";
            case K::Integer: return std::to_wstring(v.i);
            case K::Float: return FloatText(v.f);
            case K::Time: return TimeText(v.ticks);
            case K::String: return quoteStrings ? Quoted(v.Text()) : v.Text();
            case K::Name: return quoteStrings ? L"#" + v.Text() : v.Text();
            case K::Point3:
                return L"[" + CoordinateText(v.p.x) + L"," + CoordinateText(v.p.y) + L"," + CoordinateText(v.p.z) + L"]";
            case K::Interval: return L"(interval " + TimeText(v.ticks) + L" " + TimeText(v.ticks2) + L")";
            case K::Array: return ArrayText(v);
            case K::BitArray: return BitsText(v.BitList());
            case K::Dictionary: return DictionaryText(v);
            case K::StructInstance: return InstanceText(v);
            case K::StructDef: {
                std::wstring out = L"#Struct:" + v.Text() + L"(";
                const Struct& def = *TypeOf(v).def;
                for (size_t n = 0; n < def.members.size(); ++n) out += (n ? L", " : L"") + def.members[n].name;
                return out + L")";
            }
            case K::Node:
            case K::Class:
            case K::Interface:
            case K::InterfaceFunction:
            case K::HostValue: return Model().Describe(v);
            case K::TypeName: return v.Text();
            case K::Function: return BuiltinName(v.builtin) + L"()";
            case K::ScriptFunction: return v.Text() + L"()";
            case K::Stream: return L"<" + v.Text() + L">";
            case K::Namespace: return L"<Struct:" + v.Text() + L">";
        }
        return {};
    }

private:
    std::wstring ArrayText(const Value& v) {
        // The insertion fails when this array is already being printed further out, which means it
        // holds itself. That entry belongs to the outer call, so it is not erased here.
        if (open.size() >= kMaxPrintDepth || !open.insert(v.Items()).second) return L"#(...)";
        // Strings inside a container are quoted even for FormatForm: "a" alone gives a, but an
        // array of it gives #("a").
        quoteStrings = true;
        std::wstring out = L"#(";
        const ValueList& list = v.List();
        for (size_t n = 0; n < list.size(); ++n) out += (n ? L", " : L"") + Text(list[n]);
        // Only enclosing arrays count as repeats: an array that occurs twice side by side is
        // printed in full both times.
        open.erase(v.Items());
        return out + L")";
    }

    // #{1..3, 5}: runs of set bits as ranges.
    static std::wstring BitsText(const std::vector<bool>& bits) {
        std::wstring out = L"#{";
        bool first = true;
        for (size_t n = 0; n < bits.size(); ++n) {
            if (!bits[n]) continue;
            size_t end = n;
            while (end + 1 < bits.size() && bits[end + 1]) ++end;
            // Bits count from 0 and indices from 1: with bits 0, 1, 2 and 4 set the text is
            // #{1..3, 5}.
            out += (first ? L"" : L", ") + std::to_wstring(n + 1);
            if (end > n) out += L".." + std::to_wstring(end + 1);
            first = false;
            // Continues after the run just written.
            n = end;
        }
        return out + L"}";
    }

    // (Dictionary #name a:1 b:2), with each key as the listener shows it for string and integer keys.
    std::wstring DictionaryText(const Value& v) {
        if (open.size() >= kMaxPrintDepth || !open.insert(v.ref.get()).second) return L"(...)";
        quoteStrings = true;
        const DictionaryData& d = DictionaryOf(v);
        std::wstring out = L"(Dictionary #" + std::wstring(KeyKindName(d.keyKind));
        // A name key is written bare, since Text would put # before it now that quoting is on.
        for (size_t n = 0; n < d.Count(); ++n)
            out += L" " + (d.keyKind == Value::Kind::Name ? d.KeyAt(n).Text() : Text(d.KeyAt(n))) + L":" + Text(d.ValueAt(n));
        open.erase(v.ref.get());
        return out + L")";
    }

    // (Name member:value ...) with the data members.
    std::wstring InstanceText(const Value& v) {
        if (open.size() >= kMaxPrintDepth || !open.insert(v.Container()).second) return L"(...)";
        quoteStrings = true;
        std::wstring out = L"(" + v.Text();
        const StructType& type = TypeOf(v);
        const ValueList& items = InstanceOf(v).items;
        // Items and the definition's members run in the same order, so the index of an item tells
        // its name and whether it is a method to leave out.
        for (size_t n = 0; n < items.size(); ++n)
            if (!type.IsMethod(static_cast<int>(n))) out += L" " + type.def->members[n].name + L":" + Text(items[n]);
        open.erase(v.Container());
        return out + L")";
    }

    bool quoteStrings;
    std::unordered_set<const SharedData*> open;  // the arrays being printed, outermost first
};

}  // namespace

std::wstring PrintForm(const Value& v) { return Printer(true).Text(v); }
std::wstring FormatForm(const Value& v) { return Printer(false).Text(v); }

// Numbers compare by value across kinds, so integer 1 equals float 1.0; other values must be of
// the same kind, so a string never equals a name.
bool Equal(const Value& a, const Value& b) {
    using K = Value::Kind;
    // Whole numbers are compared as integers because a double cannot tell all 64-bit values apart:
    // 9007199254740993 would round to 9007199254740992.
    if (a.IsWhole() && b.IsWhole()) return a.AsInt64() == b.AsInt64();
    if (a.IsNumber() && b.IsNumber()) return a.AsDouble() == b.AsDouble();
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case K::Undefined:
        case K::Unsupplied:
        case K::Ok: return true;
        case K::Integer64:
        case K::Integer:
        case K::Float: return false;  // compared as numbers above
        case K::Boolean: return a.b == b.b;
        case K::Time: return a.ticks == b.ticks;
        case K::Interval: return a.ticks == b.ticks && a.ticks2 == b.ticks2;
        case K::Point3:
        case K::Color: return a.p.x == b.p.x && a.p.y == b.p.y && a.p.z == b.p.z;
        case K::Name: return platform::EqualsNoCase(a.Text(), b.Text());
        case K::String:
        case K::TypeName:
        case K::Namespace: return a.Text() == b.Text();
        case K::Function: return a.builtin == b.builtin;
        case K::ScriptFunction:
        case K::Stream:
        case K::StructDef:
        case K::StructInstance:
        case K::Dictionary:
        // These are equal only when they share the same data: two arrays with the same elements,
        // or an instance and its copy, are different.
        case K::Array: return a.ref == b.ref;
        case K::HostValue: return Model().Equal(a, b);
        case K::BitArray: {
            // Equal when the same indices are set.
            const std::vector<bool>&x = a.BitList(), &y = b.BitList();
            // The shorter list counts as unset beyond its end, so lengths may differ: bits 1, 0
            // equal a single 1.
            for (size_t n = 0; n < std::max(x.size(), y.size()); ++n)
                if ((n < x.size() && x[n]) != (n < y.size() && y[n])) return false;
            return true;
        }
        case K::Node: return a.node == b.node;
        case K::Class: return a.cls == b.cls;
        case K::Interface: return a.desc == b.desc && a.node == b.node;
        case K::InterfaceFunction: return a.desc == b.desc && a.node == b.node && a.fid == b.fid;
    }
    return false;
}

}  // namespace mxs
