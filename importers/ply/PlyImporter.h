#pragma once
// The PLY importer class: Stanford PLY files in all three encodings into one mesh.
// Options: the common ones (up, scale, normals, uvs; materials has nothing to switch here).
#include "importers/common/ImporterBase.h"

namespace importers {

class PlyImporter : public ImporterBase {
public:
    PlyImporter();
    int ExtCount() override { return 1; }
    const wchar_t* Ext(int n) override { return n == 0 ? L"ply" : L""; }
    const wchar_t* ShortDesc() override { return L"Stanford PLY"; }

protected:
    bool ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials, const ImportOptions& options,
                  platform::Interrupter& progress) override;
};

}  // namespace importers
