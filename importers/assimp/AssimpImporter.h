#pragma once
// The importer class for every format Assimp reads except obj, ply and stl: the whole scene
// merged into one mesh, its materials as material records. Options: the common ones (up,
// scale, normals, uvs, materials). Assimp's scenes are Y-up, so that is the default.
#include "importers/common/ImporterBase.h"

namespace importers {

class AssimpImporter : public ImporterBase {
public:
    AssimpImporter();
    int ExtCount() override;
    const wchar_t* Ext(int n) override;
    const wchar_t* ShortDesc() override { return L"Open Asset Import Library"; }

protected:
    bool ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials, const ImportOptions& options,
                  platform::Interrupter& progress) override;
};

}  // namespace importers
