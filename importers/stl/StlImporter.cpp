/*
 * Connects the importer base class to the STL reader: supplies the default options, runs stl::Read
 * through ReadConsistently and turns its result into Fail or Warn. STL gives no materials, so the
 * set passed in stays as it was.
 */
#include "importers/stl/StlImporter.h"

#include "importers/common/FileSource.h"
#include "importers/stl/StlReader.h"

namespace importers {

StlImporter::StlImporter() : ImporterBase(DefaultOptions()) {}

ImportOptions StlImporter::DefaultOptions() {
    ImportOptions defaults;
    defaults.up = UpAxis::Z;
    return defaults;
}

bool StlImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const ImportOptions& options, platform::Interrupter& progress) {
    // Kept outside the callback, which can return only the error text, empty for success. Each run
    // overwrites it, so a warning never outlasts the run that gave it.
    std::string warning;
    const std::string reason = ReadConsistently(
        path,
        [&](const FileSource& file) {
            const stl::ReadResult result = stl::Read(file, mesh, options, options.Flag(L"weld", false), progress);
            warning = result.warning;
            return result.ok ? std::string() : result.error;
        },
        [&] { mesh.FreeAll(); });
    if (!reason.empty()) return Fail(reason);
    if (!warning.empty()) Warn(warning);
    return true;
}

}  // namespace importers
