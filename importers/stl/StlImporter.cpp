#include "importers/stl/StlImporter.h"

#include "importers/common/MappedFile.h"
#include "importers/stl/StlReader.h"

StlImporter::StlImporter() : ImporterBase(DefaultOptions()) {}

importers::ImportOptions StlImporter::DefaultOptions() {
    importers::ImportOptions defaults;
    defaults.up = importers::UpAxis::Z;
    return defaults;
}

bool StlImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const importers::ImportOptions& options, importers::ImportProgress& progress) {
    importers::MappedFile file;
    if (!file.Open(path)) return Fail(file.Error());
    const stl::ReadResult result = stl::Read(file.Bytes(), mesh, options, options.Flag(L"weld", false), progress);
    return result.ok || Fail(result.error);
}
