/*
 * Finds struct members by key and makes instances, fresh from a definition or copied from another
 * instance.
 */
#include "host/script/Structs.h"

namespace mxs {

int StructType::Member(const std::wstring& key) const {
    for (size_t n = 0; n < def->members.size(); ++n)
        if (def->members[n].key == key) return static_cast<int>(n);
    return -1;
}

Value NewInstance(const Value& type) {
    auto* instance = new StructInstance;
    Value v = Value::Shared(Value::Kind::StructInstance, instance);
    instance->type = type.ref;
    // The list is copied in member order, so slot n belongs to def->members[n].
    instance->items = TypeOf(type).methods;
    instance->text = TypeOf(type).text;
    return v;
}

Value CopyInstance(const Value& instance) {
    auto* copy = new StructInstance;
    Value v = Value::Shared(Value::Kind::StructInstance, copy);
    copy->type = InstanceOf(instance).type;
    // The copy is shallow: an array held by a member is shared by both instances.
    copy->items = InstanceOf(instance).items;
    copy->text = instance.Text();
    return v;
}

}  // namespace mxs
