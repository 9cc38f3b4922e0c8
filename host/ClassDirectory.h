#pragma once
// Every class the loaded plug-ins offer, by super class, in the order they were found.
#include <cstdint>
#include <vector>

#include "host/ClassDesc.h"

class ClassDirectory {
public:
    void Add(ClassDesc* desc);
    void Remove(ClassDesc* desc);
    // Public and private classes alike.
    std::vector<ClassDesc*> GetClassList(SClass_ID superClass) const;
    ClassDesc* FindClass(SClass_ID superClass, const Class_ID& id) const;
    // By script name (InternalName) or class name, ignoring case.
    ClassDesc* FindClassByName(const wchar_t* name) const;
    void Clear();
    // Changes with every class added or removed, so a list built from the directory knows
    // whether it is still current (a freed descriptor's address may come back with another).
    uint64_t Generation() const { return generation; }

private:
    std::vector<ClassDesc*> classes;
    uint64_t generation = 0;
};

ClassDirectory& GetClassDirectory();
