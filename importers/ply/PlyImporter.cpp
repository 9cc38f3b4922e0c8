#include "importers/ply/PlyImporter.h"

#include "importers/common/FileBytes.h"
#include "importers/ply/PlyReader.h"

namespace importers {

// Scanned data is mostly Y-up, the common default.
PlyImporter::PlyImporter() : ImporterBase(ImportOptions()) {}

bool PlyImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const ImportOptions& options, ImportProgress& progress) {
    FileBytes file;
    if (!file.Open(path, &progress, 0, 5)) return Fail(file.Error());
    const ply::ReadResult result = ply::Read(file.Bytes(), mesh, options, progress);
    if (!result.ok) return Fail(result.error);
    for (const std::string& warning : result.warnings) Warn(warning);
    return true;
}

}  // namespace importers
