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
    {
        std::lock_guard lock(cache.Lock());
        Mesh* cached = cache.Cache().FindMesh(index);
        // Under background work the build only looks meshes up, the cache on or off.
        if (cached && (useCache || background)) {
            if (useCache && cache.Cache().HasMaterials(index)) set = cache.Cache().CopyMaterials(index);
            if (!background) return cached;
            // A cache file's reader replaces the mesh of a record given twice, and may do so while
            // the build uses it: the build takes a copy of its own.
            callerOwns = true;
            return new Mesh(*cached);
        }
        if (background) return nullptr;
    }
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
