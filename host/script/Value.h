#pragma once
// A value of the script language. Nodes and the interfaces of their objects are held by node
// handle, so a value that outlives its node reports the deletion instead of dangling.
#include <memory>
#include <string>
#include <vector>

#include "host/FPInterface.h"
#include "host/Time.h"

class ClassDesc;
class INode;

namespace mxs {

struct Value;
using ValueList = std::vector<Value>;

struct Value {
    enum class Kind {
        Undefined,
        Ok,
        Boolean,
        Integer,
        Float,
        Time,
        String,
        Array,
        Node,
        Class,      // a creatable class: calling it constructs
        TypeName,   // what classOf answers for values that are not scene objects
        Function,   // a built-in function, by name
        Interface,  // a mixin interface of a node's object, or a static interface
        InterfaceFunction,
    };

    Kind kind = Kind::Undefined;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    TimeValue ticks = 0;
    std::wstring s;                     // string, type name, function name, interface member name
    std::shared_ptr<ValueList> items;   // array
    uint32_t node = 0;                  // node handle (nodes, mixin interfaces and their functions)
    ClassDesc* cls = nullptr;
    FPInterfaceDesc* desc = nullptr;    // interface and its functions
    FunctionID fid = FP_NO_FUNCTION;
    bool action = false;                // an interface function that is an action

    static Value Undefined() { return {}; }
    static Value OkValue() { return Make(Kind::Ok); }
    static Value Bool(bool v);
    static Value Int(int v);
    static Value Float(float v);
    static Value Time(TimeValue t);
    static Value String(std::wstring v);
    static Value Array(ValueList v);
    static Value Node(INode* node);
    static Value Class(ClassDesc* cd);
    static Value TypeName(std::wstring name);
    static Value Function(std::wstring name);

    bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Float; }
    double AsDouble() const { return kind == Kind::Integer ? i : f; }
    // The node of a node value, or none when it was deleted.
    INode* GetNode() const;

private:
    static Value Make(Kind k) {
        Value v;
        v.kind = k;
        return v;
    }
};

// The text print and the listener show: strings quoted with escapes.
std::wstring PrintForm(const Value& v);
// The text format inserts: strings as they are.
std::wstring FormatForm(const Value& v);
// The script name of a class: its internal name, else its class name.
std::wstring ClassScriptName(ClassDesc* cd);
// The class of the object a node holds, or none.
ClassDesc* ClassOfNode(INode* node);
bool Equal(const Value& a, const Value& b);

}  // namespace mxs
