// Where the build gets the mesh of a sequence index: the cache when it may, else an import.
#include "object/OperationProgress.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "platform/Path.h"
#include "api/ParamIds.h"

Mesh* Korvane::AcquireMesh(int index, MaterialSet& set, bool& callerOwns) {
    callerOwns = false;
    const bool useCache = ParamInt(kParamUseCache) != 0;
    std::optional<std::wstring> path = sequence.PathAt(index);
    fileExists = path.has_value();
    fileExistsUnchecked = std::move(path);

    const bool background = IsCacheOperation(progressMode);
    Mesh* cached = nullptr;
    {
        std::lock_guard lock(cache.cacheLock);
        cached = cache.meshCache.FindMesh(index);
        if (useCache && cached) {
            if (cache.meshCache.HasMaterials(index)) set = cache.meshCache.CopyMaterials(index);
            return cached;
        }
    }
    if (background) return cached;
    Mesh* imported = nullptr;
    if (FindVisibleProgressBar() || GetCOREInterface()->GetQuietMode()) {
        imported = ImportFile(index, set, callerOwns);
    } else {
        // The host shows no progress of its own: the object's window lies over the status panel.
        importDialogShown = true;
        ShowProgressDialog(*this);
        imported = ImportFile(index, set, callerOwns);
        EndProgressDialog();
        importDialogShown = false;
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

void Korvane::ClearCache() {
    {
        std::lock_guard lock(cache.cacheLock);
        cache.meshCache.Clear();
    }
    cache.lastRunSeconds = 0.0f;
    rollups.RefreshAll(0);
}
