#include "importers/obj/ObjImporter.h"

#include <algorithm>

#include "importers/common/FolderPaths.h"
#include "importers/common/FileBytes.h"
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
        if (ReadToken(p, end).size() == library.size()) {
            warn(library);
            continue;
        }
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

}  // namespace

ObjImporter::ObjImporter() : ImporterBase(ImportOptions()) {}

bool ObjImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const ImportOptions& options, ImportProgress& progress) {
    FileBytes file;
    if (!file.Open(path, &progress, 0, 5)) return Fail(file.Error());
    if (LooksLikeUtf16(file.Bytes())) return Fail("UTF-16 text is not supported");
    std::string_view text = WithoutByteOrderMark(file.Bytes());
    const size_t padding = TrailingNulBytes(text);
    text.remove_suffix(padding);
    ObjReader reader(text, options);
    if (!reader.Scan(progress)) return Fail(reader.Error());
    materials.Empty();
    std::vector<std::string> names;
    std::vector<std::string> warnings;
    if (options.materials) ReadLibraries(FolderOf(path), reader.MaterialLibraries(), materials, names, warnings);
    materials.monitorable = !materials.materialFiles.empty();
    if (!reader.Read(mesh, names, progress)) return Fail(reader.Error());
    for (const std::string& warning : reader.Warnings()) Warn(warning);
    if (padding > 0) Warn(BytesAfterTheEnd(padding, "the last line, all NUL"));
    const std::string_view comment[] = {FirstLineComment(WithoutByteOrderMark(file.Bytes()))};
    if (std::string warning = WriterAxisWarning(comment, kWriters, options.up); !warning.empty()) Warn(std::move(warning));
    for (std::string& warning : warnings) Warn(std::move(warning));
    return true;
}

void ObjImporter::ReloadMaterials(MaterialSet& materials, const std::wstring& options) {
    materials.materials.clear();
    std::vector<std::string> names;
    for (const std::wstring& path : materials.materialFiles) ReadMtlFile(path, materials, names);
}

}  // namespace importers
