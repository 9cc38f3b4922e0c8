/*
 * Keeps class descriptors in the order added and finds them by super class, id or name. The
 * directory holds plain pointers and deletes none. A descriptor must therefore be removed before
 * it is freed, since lookups call into it.
 */
#include "host/ClassDirectory.h"

#include <algorithm>
#include <cwctype>

#include "platform/Text.h"

void ClassDirectory::Add(ClassDesc* desc) {
    // Null and repeated descriptors leave generation alone, so lists built from the directory stay
    // current.
    if (!desc || std::find(classes.begin(), classes.end(), desc) != classes.end()) return;
    classes.push_back(desc);
    ++generation;
}

void ClassDirectory::Remove(ClassDesc* desc) {
    if (std::erase(classes, desc) > 0) ++generation;
}

void ClassDirectory::Clear() {
    classes.clear();
    ++generation;
}

std::vector<ClassDesc*> ClassDirectory::GetClassList(SClass_ID superClass) const {
    std::vector<ClassDesc*> list;
    for (ClassDesc* desc : classes)
        if (desc->SuperClassID() == superClass) list.push_back(desc);
    return list;
}

ClassDesc* ClassDirectory::FindClass(SClass_ID superClass, const Class_ID& id) const {
    for (ClassDesc* desc : classes)
        if (desc->SuperClassID() == superClass && desc->ClassID() == id) return desc;
    return nullptr;
}

ClassDesc* ClassDirectory::FindClassByName(const wchar_t* name) const {
    if (!name) return nullptr;
    // Internal names are tried across all classes first, so one beats an equal class name even on
    // a class added earlier.
    for (ClassDesc* desc : classes) {
        const wchar_t* internal = desc->InternalName();
        if (internal && platform::EqualsNoCase(internal, name)) return desc;
    }
    for (ClassDesc* desc : classes) {
        const wchar_t* className = desc->ClassName();
        if (className && platform::EqualsNoCase(className, name)) return desc;
    }
    return nullptr;
}

ClassDirectory& GetClassDirectory() {
    static ClassDirectory directory;
    return directory;
}
