/*
 * Finds a class descriptor by its pair of ids and creates instances through it.
 */
#include "host/HostClasses.h"

#include "host/BitmapTex.h"
#include "host/ClassDirectory.h"
#include "host/MultiMtl.h"
#include "host/PhysicalMaterial.h"
#include "host/StdUVGen.h"

ClassDesc* FindClassDesc(SClass_ID superClass, const Class_ID& id) {
    // Both ids must match, and the first match ends the search, so a plug-in class with the same
    // pair as one of these is not reached.
    for (ClassDesc* desc : {static_cast<ClassDesc*>(&GetPhysicalMaterialDesc()), static_cast<ClassDesc*>(&GetMultiMtlDesc()),
                            static_cast<ClassDesc*>(&GetBitmapTexDesc()), static_cast<ClassDesc*>(&GetStdUVGenDesc())})
        if (desc->SuperClassID() == superClass && desc->ClassID() == id) return desc;
    return GetClassDirectory().FindClass(superClass, id);
}

void* CreateInstance(SClass_ID superClass, const Class_ID& id) {
    ClassDesc* desc = FindClassDesc(superClass, id);
    return desc ? desc->Create(false) : nullptr;
}
