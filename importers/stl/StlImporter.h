#pragma once
// The STL importer class: binary and ascii STL into one material-free mesh.
// Options: the common ones (up, scale, normals) and weld=on|off (off by default).
#include "importers/common/ImporterBase.h"

namespace importers {

class StlImporter : public ImporterBase {
public:
    StlImporter();
    int ExtCount() override { return 1; }
    const wchar_t* Ext(int n) override { return n == 0 ? L"stl" : L""; }
    const wchar_t* ShortDesc() override { return L"Stereolithography STL"; }

    // Printing and CAD data is Z-up like the host, so nothing is turned by default.
    static ImportOptions DefaultOptions();

protected:
    bool ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials, const ImportOptions& options,
                  platform::Interrupter& progress) override;
};

}  // namespace importers
