#include "importers/ply/PlyImporter.h"

#include "importers/common/MappedFile.h"
#include "importers/ply/PlyReader.h"

namespace importers {

PlyImporter::PlyImporter() : ImporterBase(DefaultOptions()) {}

ImportOptions PlyImporter::DefaultOptions() {
    ImportOptions defaults;
    defaults.up = UpAxis::Y;
    return defaults;
}

bool PlyImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const ImportOptions& options, ImportProgress& progress) {
    MappedFile file;
    if (!file.Open(path)) return Fail(file.Error());
    const ply::ReadResult result = ply::Read(file.Bytes(), mesh, options, progress);
    return result.ok || Fail(result.error);
}

}  // namespace importers
