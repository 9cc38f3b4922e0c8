#include "importers/obj/ObjImporter.h"

#include <algorithm>

#include "importers/common/FolderPaths.h"
#include "importers/common/FileBytes.h"
#include "importers/common/TextTokens.h"
#include "importers/obj/MtlReader.h"
#include "importers/obj/ObjReader.h"
#include "platform/Text.h"

namespace importers {
namespace {

// Reads one MTL file; false when it is missing, a folder or cannot be read.
bool ReadMtlFile(const std::wstring& path, MaterialSet& materials, std::vector<std::string>& names) {
    FileBytes file;
    if (!file.Open(path)) return false;
    ReadMtl(WithoutByteOrderMark(file.Bytes()), FolderOf(path), materials.materials, names);
    return true;
}

// The files of the mtllib statements, each read once, in order. An entry names one file (which
// may contain blanks) or, when no such file exists, several blank-separated ones. A file that
// cannot be read is left out.
void ReadLibraries(const std::wstring& folder, const std::vector<std::string>& libraries,
                   MaterialSet& materials, std::vector<std::string>& names) {
    const auto read = [&](std::string_view entry) {
        const std::wstring path = InFolder(folder, platform::Utf8ToWide(entry));
        if (std::find(materials.materialFiles.begin(), materials.materialFiles.end(), path) !=
            materials.materialFiles.end())
            return true;
        if (!ReadMtlFile(path, materials, names)) return false;
        materials.materialFiles.push_back(path);
        return true;
    };
    for (const std::string& library : libraries) {
        if (read(library)) continue;
        const char* p = library.data();
        const char* end = p + library.size();
        for (std::string_view part = ReadToken(p, end); !part.empty(); part = ReadToken(p, end)) read(part);
    }
}

}  // namespace

ObjImporter::ObjImporter() : ImporterBase(ImportOptions()) {}

bool ObjImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                           const ImportOptions& options, ImportProgress& progress) {
    FileBytes file;
    if (!file.Open(path)) return Fail(file.Error());
    ObjReader reader(WithoutByteOrderMark(file.Bytes()), options);
    if (!reader.Scan(progress)) return Fail(reader.Error());
    materials.Empty();
    std::vector<std::string> names;
    if (options.materials) ReadLibraries(FolderOf(path), reader.MaterialLibraries(), materials, names);
    materials.monitorable = !materials.materialFiles.empty();
    if (!reader.Read(mesh, names, progress)) return Fail(reader.Error());
    for (const std::string& warning : reader.Warnings()) Warn(warning);
    return true;
}

void ObjImporter::ReloadMaterials(MaterialSet& materials, const std::wstring& options) {
    materials.materials.clear();
    std::vector<std::string> names;
    for (const std::wstring& path : materials.materialFiles) ReadMtlFile(path, materials, names);
}

}  // namespace importers
