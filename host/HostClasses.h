#pragma once
// The classes the host itself provides (materials, texture maps, UV generators) beside those of
// the loaded plug-ins, and the creation of any class by its ids.
#include "host/ClassDesc.h"

// A descriptor of a class built into the host: T is default-constructible.
template <typename T>
class HostClassDesc : public ClassDesc2 {
public:
    HostClassDesc(const wchar_t* name, SClass_ID superClass, Class_ID id)
        : className(name), superClassId(superClass), classId(id) {}
    int IsPublic() override { return 1; }
    void* Create(bool) override { return new T(); }
    const wchar_t* ClassName() override { return className; }
    SClass_ID SuperClassID() override { return superClassId; }
    Class_ID ClassID() override { return classId; }
    const wchar_t* Category() override { return L""; }
    const wchar_t* InternalName() override { return className; }

private:
    const wchar_t* className;
    SClass_ID superClassId;
    Class_ID classId;
};

// The host's own class of these ids, else the loaded plug-ins' one, else none.
ClassDesc* FindClassDesc(SClass_ID superClass, const Class_ID& id);
// A new instance (the caller owns it until it references it), or none for an unknown class.
void* CreateInstance(SClass_ID superClass, const Class_ID& id);
