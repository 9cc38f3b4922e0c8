/*
 * Connects the PLY reader to the importer interface: ReadConsistently runs the read and hands back
 * a reason, and an empty reason means success.
 */
#include "importers/ply/PlyImporter.h"

#include "importers/common/FileSource.h"
#include "importers/ply/PlyReader.h"

namespace importers {

// Scanned data is mostly Y-up, the common default.
PlyImporter::PlyImporter() : ImporterBase(ImportOptions()) {}

bool PlyImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const ImportOptions& options, platform::Interrupter& progress) {
    std::vector<std::string> warnings;
    const std::string reason = ReadConsistently(
        path,
        [&](const FileSource& file) {
            ply::ReadResult result = ply::Read(file, mesh, options, progress);
            // Assigned rather than appended, so if this callback runs again only the latest
            // attempt's warnings remain.
            warnings = std::move(result.warnings);
            return result.ok ? std::string() : result.error;
        },
        [&] { mesh.FreeAll(); });
    // A failed import reports its reason alone; the collected warnings are not passed on.
    if (!reason.empty()) return Fail(reason);
    for (std::string& warning : warnings) Warn(std::move(warning));
    return true;
}

}  // namespace importers
