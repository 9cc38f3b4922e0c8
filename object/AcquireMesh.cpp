// Where the build gets the mesh of a sequence index: the cache when it may, else an import.
#include "object/OperationProgress.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "platform/Path.h"
#include "api/ParamIds.h"

Mesh* Korvane::AcquireMesh(int index, MaterialSet& set, bool& callerOwns) {
    callerOwns = false;
    const bool useCache = ParamInt(kParamUseCache) != 0;
    const auto path = sequence.PathAt(index);
    fileExists = path && platform::DoesFileExist(*path, false);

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
    if (FindVisibleProgressBar() || GetCOREInterface()->GetQuietMode()) return ImportFile(index, set, callerOwns);
    // The host shows no progress of its own: the object's window lies over the status panel.
    importDialogShown = true;
    ShowProgressDialog(*this);
    Mesh* imported = ImportFile(index, set, callerOwns);
    EndProgressDialog();
    importDialogShown = false;
    return imported;
}

void Korvane::ClearCache() {
    {
        std::lock_guard lock(cache.cacheLock);
        cache.meshCache.Clear();
    }
    cache.lastRunSeconds = 0.0f;
    RefreshRollups(0);
}
