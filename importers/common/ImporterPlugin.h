#pragma once
// The plug-in file of one importer class: its class descriptor and the six library entry points.
// An importer's plug-in source is one line:
//     KORVANE_IMPORTER_PLUGIN(ObjImporter, L"Wavefront OBJ", 0x1234abcd, 0x5678ef01)
#include "host/ClassDesc.h"
#include "host/ClassId.h"
#include "host/PluginApi.h"
#include "host/SceneImport.h"

namespace importers {

template <class Importer>
class ImporterClassDesc : public ClassDesc2 {
public:
    ImporterClassDesc(const wchar_t* name, Class_ID id) : name(name), id(id) {}
    int IsPublic() override { return 1; }
    // The host casts the result to SceneImport* and from there to ISceneImportExt.
    void* Create(bool loading) override { return static_cast<SceneImport*>(new Importer); }
    const wchar_t* ClassName() override { return name; }
    SClass_ID SuperClassID() override { return SCENE_IMPORT_CLASS_ID; }
    Class_ID ClassID() override { return id; }
    const wchar_t* Category() override { return L"Korvane Importers"; }
    const wchar_t* InternalName() override { return name; }

private:
    const wchar_t* name;
    Class_ID id;
};

}  // namespace importers

#define KORVANE_IMPORTER_PLUGIN(Importer, description, classIdA, classIdB)                            \
    static importers::ImporterClassDesc<Importer> theImporterClassDesc(description,                  \
                                                                       Class_ID(classIdA, classIdB)); \
    KORVANE_EXPORT const wchar_t* LibDescription() { return description; }                            \
    KORVANE_EXPORT int LibNumberClasses() { return 1; }                                                \
    KORVANE_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? &theImporterClassDesc : nullptr; } \
    KORVANE_EXPORT unsigned long LibVersion() { return kHostApiVersion; }                             \
    KORVANE_EXPORT int LibInitialize() { return 1; }                                                   \
    KORVANE_EXPORT int LibShutdown() { return 1; }
