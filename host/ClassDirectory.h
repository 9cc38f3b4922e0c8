#pragma once
// Every class the loaded plug-ins offer, by super class, in the order they were found.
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
    void Clear() { classes.clear(); }

private:
    std::vector<ClassDesc*> classes;
};

ClassDirectory& GetClassDirectory();
