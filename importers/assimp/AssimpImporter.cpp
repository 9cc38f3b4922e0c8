#include "importers/assimp/AssimpImporter.h"

#include <sys/stat.h>

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <assimp/postprocess.h>

#include "importers/assimp/AssimpExtensions.h"
#include "importers/assimp/AssimpMaterials.h"
#include "importers/assimp/AssimpMeshMerge.h"
#include "importers/common/FileBytes.h"
#include "importers/common/FolderPaths.h"
#include "platform/Path.h"

namespace {

// Assimp's reading reported as 0 ... 80 percent of the import; a cancel stops Assimp.
class ProgressBridge : public Assimp::ProgressHandler {
public:
    explicit ProgressBridge(platform::Interrupter& progress) : progress(progress) {}
    bool Update(float fraction) override {
        if (fraction >= 0.0f) progress.Progress(static_cast<int>(std::min(fraction, 1.0f) * 80.0f), 100);
        return !progress.WasInterrupted();
    }

private:
    platform::Interrupter& progress;
};

// Assimp opens the files a model names (a glTF's buffers, material libraries) itself: only
// regular files, so that a FIFO or a device among them cannot block or flood the import.
class RegularFilesOnly : public Assimp::DefaultIOSystem {
public:
    bool Exists(const char* file) const override { return IsRegular(file); }
    Assimp::IOStream* Open(const char* file, const char* mode) override {
        return IsRegular(file) ? DefaultIOSystem::Open(file, mode) : nullptr;
    }

private:
    static bool IsRegular(const char* file) {
        struct stat status {};
        return ::stat(file, &status) == 0 && S_ISREG(status.st_mode);
    }
};

}  // namespace

namespace importers {

// Assimp's scenes are Y-up, the common default.
AssimpImporter::AssimpImporter() : ImporterBase(ImportOptions()) {}

int AssimpImporter::ExtCount() { return static_cast<int>(assimp::Extensions().size()); }

const wchar_t* AssimpImporter::Ext(int n) {
    const auto& extensions = assimp::Extensions();
    return n >= 0 && n < static_cast<int>(extensions.size()) ? extensions[n].c_str() : L"";
}

bool AssimpImporter::ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                              const ImportOptions& options, platform::Interrupter& progress) {
    const std::optional<std::string> onDisk = platform::ResolvePath(path);
    if (!onDisk) return Fail("cannot open: no such file or directory");
    // Assimp opens the name itself: a FIFO would block it forever.
    if (std::string problem = RegularFileProblem(*onDisk); !problem.empty()) return Fail(std::move(problem));
    Assimp::Importer importer;
    importer.SetProgressHandler(new ProgressBridge(progress));  // the importer owns it
    importer.SetIOHandler(new RegularFilesOnly);                // and this
    // Only triangles are taken; Assimp's own checks keep broken indices out of the scene.
    const unsigned flags = aiProcess_Triangulate | aiProcess_ValidateDataStructure;
    const aiScene* scene = importer.ReadFile(*onDisk, flags);
    if (progress.WasInterrupted()) return false;
    if (!scene) return Fail(importer.GetErrorString());
    std::string error;
    if (!assimp::MergeScene(*scene, mesh, options, options.materials, progress, 80, 99, error)) return Fail(error);
    if (options.materials) materials.materials = assimp::ConvertMaterials(*scene, FolderOf(path));
    return true;
}

}  // namespace importers
