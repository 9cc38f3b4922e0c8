#pragma once
// Struct definitions and instances as values. An instance holds its members' values in order
// (a method member holds the method's function) and is shared by every variable that holds it,
// as an array is; copy makes another.
#include <memory>
#include <string>

#include "host/script/Syntax.h"
#include "host/script/Value.h"

namespace mxs {

struct Frame;

struct StructType : SharedData {
    const Struct* def = nullptr;
    std::shared_ptr<const Program> program;  // keeps def
    std::weak_ptr<Frame> closure;            // the frame the definition ran in
    ValueList methods;                       // by member: its function, undefined for data members

    // The member called key (lower case), or -1.
    int Member(const std::wstring& key) const;
    bool IsMethod(int member) const { return def->members[member].method != nullptr; }
};

struct StructInstance : ArrayData {
    SharedRef type;  // its StructType
    const StructType& Type() const { return static_cast<const StructType&>(*type); }
};

inline const StructType& TypeOf(const Value& v) {
    return v.kind == Value::Kind::StructDef ? static_cast<const StructType&>(*v.ref)
                                            : static_cast<const StructInstance&>(*v.ref).Type();
}
inline StructInstance& InstanceOf(const Value& v) { return static_cast<StructInstance&>(*v.ref); }

// A new instance of type with every member undefined but the methods.
Value NewInstance(const Value& type);
// Another instance with the same member values.
Value CopyInstance(const Value& instance);

}  // namespace mxs
