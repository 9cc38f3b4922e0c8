#pragma once
// The Wavefront OBJ importer: geometry from the .obj file, materials from the MTL files it names.
// Its defaults: Y up (the usual OBJ convention), normals, UVs and materials on.
#include "importers/common/ImporterBase.h"

namespace importers {

class ObjImporter : public ImporterBase {
public:
    ObjImporter();

    int ExtCount() override { return 1; }
    const wchar_t* Ext(int n) override { return n == 0 ? L"obj" : nullptr; }
    const wchar_t* ShortDesc() override { return L"Wavefront OBJ"; }

    // Re-reads every file of materials.materialFiles; the list itself stays as it is.
    void ReloadMaterials(MaterialSet& materials, const std::wstring& options) override;

protected:
    bool ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials, const ImportOptions& options,
                  platform::Interrupter& progress) override;
};

}  // namespace importers
