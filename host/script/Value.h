#pragma once
// A value of the script language. The values of the scene (nodes, classes, interfaces) are
// handles that only the object model looks into: nodes and the interfaces of their objects by
// node handle, so a value that outlives its node reports the deletion instead of dangling.
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ClassDesc;
class FPInterfaceDesc;

namespace mxs {

// Scene time in ticks, 4800 a second, as the host counts it.
using Ticks = int;
constexpr Ticks kTicksPerSecond = 4800;
constexpr Ticks kTicksMin = INT_MIN, kTicksMax = INT_MAX;  // never reached: the ends of time

// A point of three floats, laid out as the host's.
struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

struct Value;
using ValueList = std::vector<Value>;
struct ArrayData;

// What a value shares by reference: a text, an array's elements, a script function, a stream.
struct SharedData {
    SharedData() = default;
    explicit SharedData(std::wstring t) : text(std::move(t)) {}
    virtual ~SharedData() = default;
    SharedData(const SharedData&) = delete;
    SharedData& operator=(const SharedData&) = delete;
    std::wstring text;  // a string's or name's characters; the name of a type, function or stream kind
    int holders = 0;    // the SharedRefs to it
};

// A counted reference to shared data, which is deleted with its last reference. Values live on
// the main thread, so the count is a plain one, not an atomic one.
class SharedRef {
public:
    SharedRef() = default;
    explicit SharedRef(SharedData* d) : data(d) { Hold(); }  // d: new, or held by other references
    SharedRef(const SharedRef& o) : data(o.data) { Hold(); }
    SharedRef(SharedRef&& o) noexcept : data(std::exchange(o.data, nullptr)) {}
    SharedRef& operator=(const SharedRef& o) {
        SharedRef(o).Swap(*this);
        return *this;
    }
    SharedRef& operator=(SharedRef&& o) noexcept {
        SharedRef(std::move(o)).Swap(*this);
        return *this;
    }
    ~SharedRef() {
        if (data && --data->holders == 0) delete data;
    }

    SharedData* get() const { return data; }
    SharedData* operator->() const { return data; }
    SharedData& operator*() const { return *data; }
    explicit operator bool() const { return data != nullptr; }
    bool operator==(const SharedRef& o) const { return data == o.data; }
    int use_count() const { return data ? data->holders : 0; }

private:
    void Hold() {
        if (data) ++data->holders;
    }
    void Swap(SharedRef& o) noexcept { std::swap(data, o.data); }
    SharedData* data = nullptr;
};

// The parts of a value that are plain data, copied as they are.
struct ValueScalars {
    enum class Kind : uint8_t {
        Undefined,
        Unsupplied,  // a keyword parameter the call did not give and that has no default
        Ok,
        Boolean,
        Integer,
        Integer64,  // i64
        Float,
        Time,
        String,
        Name,       // #name: compares ignoring case
        Point3,
        Color,      // p: red, green, blue from 0 to 255
        Interval,   // ticks to ticks2
        Array,
        BitArray,    // #{1..5}: shared by its holders, as an array is
        Dictionary,  // keys to values, shared by its holders (Dictionary.h)
        Node,
        Class,      // a creatable class: calling it constructs
        TypeName,   // what classOf answers for values that are not scene objects
        Function,   // a built-in function: builtin is its index
        ScriptFunction,
        StructDef,       // a struct definition: calling it makes an instance
        StructInstance,  // its members (ArrayData items) and its definition
        Stream,
        Namespace,  // a struct of built-ins such as pathConfig: its text is its name
        Interface,  // a mixin interface of a node's object, or a static interface
        InterfaceFunction,
        HostValue,  // a value of the object model held by reference (a mesh snapshot)
    };

    Kind kind = Kind::Undefined;
    bool b = false;
    bool action = false;  // an interface function that is an action
    union {  // by kind
        struct {
            union {  // integer, float, time (an interval's start), built-in's index
                int i;
                float f;
                Ticks ticks;
                int builtin;
            };
            union {
                Ticks ticks2;   // an interval's end
                uint32_t node;  // node handle (nodes, mixin interfaces and their functions)
            };
            short fid;  // an interface function's id
        };
        Vector3 p = {};  // a point or a colour
    };
    union {  // by kind: a 64-bit integer, the class, the interface (set by every maker of such values)
        int64_t i64 = 0;
        ClassDesc* cls;
        FPInterfaceDesc* desc;  // interface and its functions
    };
};

// Values are copied at every step of a script, and arrays hold many: a value is small, and its
// text or elements are shared (a string's text is copied before it is changed).
struct Value : ValueScalars {
    SharedRef ref;  // text, array (ArrayData), script function or stream

    static Value Undefined() { return {}; }
    static Value OkValue() { return Make(Kind::Ok); }
    static Value Bool(bool v) {
        Value x = Make(Kind::Boolean);
        x.b = v;
        return x;
    }
    static Value Int(int v) {
        Value x = Make(Kind::Integer);
        x.i = v;
        return x;
    }
    static Value Int64(int64_t v) {
        Value x = Make(Kind::Integer64);
        x.i64 = v;
        return x;
    }
    static Value Unsupplied() { return Make(Kind::Unsupplied); }
    static Value Color(const Vector3& rgb) {
        Value x = Make(Kind::Color);
        x.p = rgb;
        return x;
    }
    static Value Float(double v);  // beyond a float's range: infinity
    static Value Time(Ticks t) {
        Value x = Make(Kind::Time);
        x.ticks = t;
        return x;
    }
    static Value String(std::wstring v);
    static Value Name(std::wstring v);
    static Value Point(const Vector3& v);
    static Value Interval(Ticks start, Ticks end);
    static Value Array(ValueList v);
    static Value Bits(std::vector<bool> bits);
    std::vector<bool>& BitList() const;  // a bit array's bits
    static Value Node(uint32_t handle) {
        Value x = Make(Kind::Node);
        x.node = handle;
        return x;
    }
    static Value Class(ClassDesc* cd);
    static Value TypeName(std::wstring name);
    static Value Function(int builtin) {
        Value x = Make(Kind::Function);
        x.builtin = builtin;
        return x;
    }
    // A value of kind that holds data (new: the value owns it from here).
    static Value Shared(Kind kind, SharedData* data);

    bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Float || kind == Kind::Integer64; }
    bool IsWhole() const { return kind == Kind::Integer || kind == Kind::Integer64; }
    double AsDouble() const { return kind == Kind::Integer ? i : kind == Kind::Integer64 ? double(i64) : f; }
    int64_t AsInt64() const { return kind == Kind::Integer ? i : i64; }  // of whole numbers
    // The text of strings, names, type names, namespaces, interface members, script functions
    // and streams; empty for other values.
    const std::wstring& Text() const;
    // Gives the value a text of its own.
    void SetText(std::wstring text) { ref = SharedRef(new SharedData(std::move(text))); }
    // Appends to a string's text in place, unless other values share it.
    void AppendText(const std::wstring& more);
    ValueList& List() const;  // an array's elements
    // The elements of an array value, shared with every copy of it.
    ArrayData* Items() const;
    // The values an array, a struct instance or a dictionary holds, or none for other values.
    ArrayData* Container() const;

private:
    static Value Make(Kind k) {
        Value v;
        v.kind = k;
        return v;
    }
};

static_assert(sizeof(Value) <= 32, "arrays hold values by the million: keep a value small");

// The arrays (and struct instances) made while an interpreter runs. Those that hold each other
// are not freed by counting their holders: when the interpreter ends, it empties every one it
// made that is still there and holds arrays or instances, so that all of them are freed.
class ArrayRegistry {
public:
    ArrayRegistry() = default;
    ~ArrayRegistry();  // arrays still there stay, unregistered
    ArrayRegistry(const ArrayRegistry&) = delete;
    ArrayRegistry& operator=(const ArrayRegistry&) = delete;

    void EmptyArraysHoldingArrays();
    // Where the arrays made on this thread from now on register (none: nowhere); the one before.
    static ArrayRegistry* MakeCurrent(ArrayRegistry* registry);

private:
    friend struct ArrayData;
    ArrayData* first = nullptr;
};

// A bit array's bits, bit n for index n + 1.
struct BitArrayData : SharedData {
    std::vector<bool> bits;
};

// An array's elements. Freeing a deeply nested array frees its nested arrays one after another,
// not by recursion, so no depth of nesting overflows the stack.
struct ArrayData : SharedData {
    ValueList items;
    bool modelCollection = false;  // a collection of the object model's: appending to it is the model's
    ArrayData() { Register(); }
    explicit ArrayData(ValueList v) : items(std::move(v)) { Register(); }
    ~ArrayData() override;
    ArrayData(const ArrayData&) = delete;
    ArrayData& operator=(const ArrayData&) = delete;

private:
    friend class ArrayRegistry;
    void Register();  // with the current registry
    ArrayRegistry* registry = nullptr;
    ArrayData* previous = nullptr;
    ArrayData* next = nullptr;
};

inline ArrayData* Value::Items() const {
    return kind == Kind::Array ? static_cast<ArrayData*>(ref.get()) : nullptr;
}
inline ArrayData* Value::Container() const {
    return kind == Kind::Array || kind == Kind::StructInstance || kind == Kind::Dictionary
               ? static_cast<ArrayData*>(ref.get())
               : nullptr;
}
inline ValueList& Value::List() const { return Items()->items; }
inline std::vector<bool>& Value::BitList() const { return static_cast<BitArrayData*>(ref.get())->bits; }

// The text print and the listener show: strings quoted with escapes. An array that holds itself
// shows "#(...)" where it repeats, as does nesting deeper than the printer follows.
std::wstring PrintForm(const Value& v);
// The text format inserts: strings as they are.
std::wstring FormatForm(const Value& v);
bool Equal(const Value& a, const Value& b);
// v as a float; beyond a float's range, infinity of its sign.
float NarrowToFloat(double v);
// The ticks of a frame of the running program's scene.
int TicksPerFrame();
// Frames as ticks; none when the time does not fit the host's time.
bool FramesToTicks(double frames, Ticks* ticks);

}  // namespace mxs
