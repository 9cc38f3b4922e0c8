// Where the build gets the mesh of a sequence index: the cache when it may, else an import.
#include "object/OperationProgress.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "platform/Path.h"
#include "api/ParamIds.h"

using korvane::FindVisibleProgressBar;

Mesh* Korvane::AcquireMesh(int index, MaterialSet& set, bool& callerOwns) {
    callerOwns = false;
    const bool useCache = ParamInt(kParamUseCache) != 0;
    std::optional<std::wstring> path = sequence.PathAt(index);
    fileExists = path.has_value();
    fileExistsUnchecked = std::move(path);

    const bool background = IsCacheOperation(cache.Progress().Mode());
    Mesh* cached = nullptr;
    {
        std::lock_guard lock(cache.Lock());
        cached = cache.Cache().FindMesh(index);
        if (useCache && cached) {
            if (cache.Cache().HasMaterials(index)) set = cache.Cache().CopyMaterials(index);
            return cached;
        }
    }
    if (background) return cached;
    Mesh* imported = nullptr;
    if (FindVisibleProgressBar() || GetCOREInterface()->GetQuietMode()) {
        imported = ImportFile(index, set, callerOwns);
    } else {
        // The host shows no progress of its own: the object's window lies over the status panel.
        cache.Progress().OpenImportWindow();
        imported = ImportFile(index, set, callerOwns);
        cache.Progress().CloseImportWindow();
    }
    if (imported) fileExistsUnchecked.reset();  // the importer has just read it
    return imported;
}

bool Korvane::FileExists() {
    if (fileExistsUnchecked) {
        fileExists = platform::DoesFileExist(*fileExistsUnchecked, false);
        fileExistsUnchecked.reset();
    }
    return fileExists;
}
