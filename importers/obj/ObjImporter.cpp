#include "importers/obj/ObjImporter.h"

#include <algorithm>

#include "importers/common/FolderPaths.h"
#include "importers/common/FileBytes.h"
#include "importers/common/FileSource.h"
#include "importers/common/TextTokens.h"
#include "importers/common/WriterAxis.h"
#include "importers/obj/MtlReader.h"
#include "importers/obj/ObjReader.h"
#include "platform/Text.h"

namespace importers {
namespace {

// Reads one MTL file; false when it is missing, a folder or cannot be read (why: in reason).
bool ReadMtlFile(const std::wstring& path, MaterialSet& materials, std::vector<std::string>& names,
                 std::string* reason = nullptr) {
    FileBytes file;
    if (!file.Open(path)) {
        if (reason) *reason = file.Error();
        return false;
    }
    // Texture paths are relative to the MTL file, which may be in another folder than the OBJ
    // file.
    ReadMtl(WithoutByteOrderMark(file.Bytes()), FolderOf(path), materials.materials, names);
    return true;
}

// The files of the mtllib statements, each read once, in order. An entry names one file (which
// may contain blanks) or, when no such file exists, several blank-separated ones. A file that
// cannot be read is left out, with a warning.
void ReadLibraries(const std::wstring& folder, const std::vector<std::string>& libraries,
                   MaterialSet& materials, std::vector<std::string>& names, std::vector<std::string>& warnings) {
    std::string reason;
    const auto read = [&](std::string_view entry) {
        const std::wstring path = InFolder(folder, platform::Utf8ToWide(entry));
        // A file already read counts as a success; reading it again would append its materials
        // twice.
        if (std::find(materials.materialFiles.begin(), materials.materialFiles.end(), path) !=
            materials.materialFiles.end())
            return true;
        if (!ReadMtlFile(path, materials, names, &reason)) return false;
        materials.materialFiles.push_back(path);
        return true;
    };
    const auto warn = [&](std::string_view name) {
        warnings.push_back("cannot read material file " + std::string(name) + ": " + reason);
    };
    for (const std::string& library : libraries) {
        if (read(library)) continue;
        const char* p = library.data();
        const char* end = p + library.size();
        // A single token has nothing to split, so its failure is final. "a b.mtl" is tried whole
        // first, then as "a" and "b.mtl".
        if (ReadToken(p, end).size() == library.size()) {
            warn(library);
            continue;
        }
        // The check above moved p past the first token.
        p = library.data();
        for (std::string_view part = ReadToken(p, end); !part.empty(); part = ReadToken(p, end))
            if (!read(part)) warn(part);
    }
}

// Korvane's bake wrote Z up before its first line named the axis.
constexpr KnownWriter kWriters[] = {
    {"written by korvane", true, "an earlier korvane bake", UpAxis::Z},
    {"written by korvane, Y up", true, "korvane", UpAxis::Y},
};

// The comment of the first line ("# written by korvane"), without its blanks; empty for any other line.
std::string_view FirstLineComment(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.empty() || line[0] != '#') return {};
    line.remove_prefix(1);
    const char* p = line.data();
    return ReadRest(p, line.data() + line.size());
}

// How many NUL bytes end [begin, end) of the source (see TrailingNulBytes), read from the end in
// growing pieces: one small read for a file without them, bounded buffers for gigabytes of them.
uint64_t TrailingNuls(const ByteSource& source, uint64_t begin, uint64_t end) {
    std::vector<char> piece;
    uint64_t count = 0;
    for (uint64_t at = end, size = 4096; at > begin; at -= piece.size(), size = std::min<uint64_t>(size * 2, 1 << 20)) {
        piece.resize(static_cast<size_t>(std::min(size, at - begin)));
        if (!source.ReadAt(at - piece.size(), piece.size(), piece.data())) break;  // the parse meets it too
        const size_t nul = TrailingNulBytes({piece.data(), piece.size()});
        count += nul;
        if (nul < piece.size()) break;
    }
    return count;
}

// One read of the file: false with reason on bad input; warnings of a good one.
bool ReadObj(const ByteSource& file, const std::wstring& path, Mesh& mesh, MaterialSet& materials,
             const ImportOptions& options, platform::Interrupter& progress, std::vector<std::string>& warnings,
             std::string& reason) {
    // The first bytes: a byte-order mark, UTF-16, the first line's comment.
    char head[256];
    const size_t headSize = static_cast<size_t>(std::min<uint64_t>(file.Size(), sizeof head));
    if (!file.ReadAt(0, headSize, head)) return reason = file.Problem(), false;
    const std::string_view first(head, headSize);
    if (LooksLikeUtf16(first)) return reason = "UTF-16 text is not supported", false;
    const std::string_view text = WithoutByteOrderMark(first);
    const uint64_t begin = headSize - text.size();
    const uint64_t padding = TrailingNuls(file, begin, file.Size());
    if (ReportPercent(progress, 5)) return reason = "cancelled", false;

    ObjReader reader(file, begin, file.Size() - padding, options);
    if (!reader.Scan(progress)) return reason = reader.Error(), false;
    materials.Empty();
    std::vector<std::string> names;
    std::vector<std::string> materialWarnings;
    if (options.materials) ReadLibraries(FolderOf(path), reader.MaterialLibraries(), materials, names, materialWarnings);
    materials.monitorable = !materials.materialFiles.empty();
    if (!reader.Read(mesh, names, progress)) return reason = reader.Error(), false;
    warnings = reader.Warnings();
    if (padding > 0) warnings.push_back(BytesAfterTheEnd(padding, "the last line, all NUL"));
    const std::string_view comment[] = {FirstLineComment(text)};
    if (std::string warning = WriterAxisWarning(comment, kWriters, options.up); !warning.empty())
        warnings.push_back(std::move(warning));
    for (std::string& warning : materialWarnings) warnings.push_back(std::move(warning));
    return true;
}

}  // namespace

ObjImporter::ObjImporter() : ImporterBase(ImportOptions()) {}

bool ObjImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const ImportOptions& options, platform::Interrupter& progress) {
    std::vector<std::string> warnings;
    const std::string reason = ReadConsistently(
        path,
        [&](const FileSource& file) {
            std::string why;
            return ReadObj(file, path, mesh, materials, options, progress, warnings, why) ? std::string() : why;
        },
        [&] { mesh.FreeAll(); });
    if (!reason.empty()) return Fail(reason);
    for (std::string& warning : warnings) Warn(std::move(warning));
    return true;
}

void ObjImporter::ReloadMaterials(MaterialSet& materials, const std::wstring& options) {
    // ReadMtl appends, so the old records have to go first. Going through the files in list order
    // keeps the materials in the order of the import, on which the faces' IDs depend.
    materials.materials.clear();
    std::vector<std::string> names;
    for (const std::wstring& path : materials.materialFiles) ReadMtlFile(path, materials, names);
}

}  // namespace importers
