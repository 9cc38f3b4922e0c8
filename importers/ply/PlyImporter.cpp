#include "importers/ply/PlyImporter.h"

#include "importers/common/MappedFile.h"
#include "importers/ply/PlyReader.h"

PlyImporter::PlyImporter() : ImporterBase(DefaultOptions()) {}

importers::ImportOptions PlyImporter::DefaultOptions() {
    importers::ImportOptions defaults;
    defaults.up = importers::UpAxis::Y;
    return defaults;
}

bool PlyImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const importers::ImportOptions& options, importers::ImportProgress& progress) {
    importers::MappedFile file;
    if (!file.Open(path)) return Fail(file.Error());
    const ply::ReadResult result = ply::Read(file.Bytes(), mesh, options, progress);
    return result.ok || Fail(result.error);
}
