/*
 * Connects the STL reader to the importer base: it opens the file, has its bytes read into the
 * mesh and passes errors and warnings on.
 */
#include "importers/stl/StlImporter.h"

#include "importers/common/FileBytes.h"
#include "importers/stl/StlReader.h"

namespace importers {

// DefaultOptions runs before the base is constructed, which works because it is static and uses no
// member.
StlImporter::StlImporter() : ImporterBase(DefaultOptions()) {}

ImportOptions StlImporter::DefaultOptions() {
    ImportOptions defaults;
    defaults.up = UpAxis::Z;
    return defaults;
}

bool StlImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const ImportOptions& options, ImportProgress& progress) {
    FileBytes file;
    if (!file.Open(path, &progress, 0, 5)) return Fail(file.Error());
    const stl::ReadResult result = stl::Read(file.Bytes(), mesh, options, options.Flag(L"weld", false), progress);
    if (!result.ok) return Fail(result.error);
    if (!result.warning.empty()) Warn(result.warning);
    return true;
}

}  // namespace importers
