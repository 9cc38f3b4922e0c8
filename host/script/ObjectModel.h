#pragma once
// What the language asks of the program it runs in: the values of its scene (nodes, classes,
// interfaces), the names it gives them, their properties and calls, its time and its output.
// The language keeps such values as handles and hands them back here. One model per process,
// installed by the host binding; without one, scripts have the language alone.
#include <optional>
#include <string>
#include <vector>

#include "host/script/Syntax.h"
#include "host/script/Value.h"

namespace mxs {

class Interpreter;
struct CallArguments;

class ObjectModel {
public:
    virtual ~ObjectModel() = default;

    // Where print, format and the errors of a run go.
    virtual void Write(const std::wstring& text) = 0;
    virtual int TicksPerFrame() = 0;
    // The time a script runs at outside "at time".
    virtual Ticks CurrentTime() = 0;

    // A name neither the script nor the language defines (system variables, classes, static
    // interfaces), or none. key is lower case, name as written. A name of the full language that
    // the host lacks fails the script.
    virtual std::optional<Value> Global(Interpreter& in, const std::wstring& key, const std::wstring& name) = 0;
    // Sets such a name; false when it names nothing settable. A wrong value fails the script.
    virtual bool SetGlobal(Interpreter& in, const std::wstring& key, const Value& value) = 0;
    // Whether SetGlobal takes key: set inside a block, it is then no new local.
    virtual bool IsSettableGlobal(const std::wstring& key) = 0;
    // $ (name empty), $name, $wild*.
    virtual Value Path(Interpreter& in, const std::wstring& name) = 0;

    // The properties of the model's values; none or false when there is no such property.
    virtual std::optional<Value> GetProperty(Interpreter& in, const Value& target, const std::wstring& name) = 0;
    virtual bool SetProperty(Interpreter& in, const Value& target, const std::wstring& name, const Value& value) = 0;
    virtual std::vector<std::wstring> PropertyNames(Interpreter& in, const Value& target) = 0;
    // One of the model's values that is a value, not a reference (a matrix), with its part key
    // (lower case) set to part; none when it has no such part. The language assigns the result
    // back where the value came from (k.transform.row4 = p).
    virtual std::optional<Value> WithComponent(const Value& v, const std::wstring& key, const Value& part) = 0;
    // a op b where a or b is one of the model's values (a matrix times a matrix, a point times a
    // matrix); none when the model has no such operation.
    virtual std::optional<Value> Arithmetic(Op op, const Value& a, const Value& b) = 0;
    // Whether two of the model's values are equal: the same one, or values with equal parts.
    virtual bool Equal(const Value& a, const Value& b) = 0;
    // Appends item to a collection of the model's that is an array (one it made with
    // modelCollection set: a node's children, where item becomes a child of that node); false for
    // other values. A wrong item fails the script.
    virtual bool Append(const Value& collection, const Value& item) = 0;
    // Calls a class (a new object) or an interface function.
    virtual Value Call(Interpreter& in, const Value& callee, const CallArguments& args) = 0;

    // Text, class and superclass of the model's values (nodes, classes, interfaces).
    virtual std::wstring Describe(const Value& v) = 0;
    virtual Value ClassOf(const Value& v) = 0;
    virtual Value SuperClassOf(const Value& v) = 0;

    // The modes "animate" and "quiet" switch.
    virtual bool GetMode(Context::Mode mode) = 0;
    virtual void SetMode(Context::Mode mode, bool on) = 0;
};

// The installed model, else one without a scene that writes nowhere.
ObjectModel& Model();
// Installs model (none: the language alone). Done once, before scripts run.
void InstallModel(ObjectModel* model);

}  // namespace mxs
