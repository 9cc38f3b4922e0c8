// Loading a cache file into the cache and saving the cache to one: the reader's and the writer's
// thread bodies and the operations around them.
#include <mutex>

#include "cache/LoadMeshCache.h"
#include "verbose/Verbose.h"
#include "cache/SaveMeshCache.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "host/Services.h"
#include "object/CacheOperations.h"
#include "platform/AtomicFile.h"
#include "platform/FileOperations.h"
#include "platform/Path.h"
#include "platform/SystemInfo.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#include "sequence/FindIllegalPathCharacter.h"
#include "sequence/PathText.h"

namespace korvane {

namespace {

// Free space below the estimate plus this many MiB refuses the save.
constexpr int64_t kSpareMB = 200;

}  // namespace

bool CacheOperations::ReadFile() {
    OperationInterrupter interrupter(*this, L"Cancel Loading Cache");
    // Cancelled before it began (the dialog's Cancel or Escape as it opened).
    lastRunCancelled = interrupter.WasInterrupted();
    if (lastRunCancelled) return false;
    const PathParts parts = SplitPath(loadFile);
    if (const int32_t at = FindIllegalPathCharacter(parts.folder, parts.fileName)) {
        GetVerbose().Print(1, 1, owner.LogNode(), L"Illegal characters in filename (%d)", at);
        return false;
    }
    const MeshCacheLoad read =
        korvane::LoadMeshCache(loadFile, meshCache, lock, interrupter, owner.LogNode());
    lastRunCancelled = interrupter.Stopped();
    if (!read.listRead) return false;
    // The list belongs to the main thread; the dialog's loop runs this before it returns.
    if (progress.Dialog()) {
        // A dialog ended early (the program quit) runs it later, maybe once the object is gone.
        host::PostToMainThread([alive = alive, read] {
            if (CacheOperations* still = *alive) still->owner.AdoptStoredList(read.basePath, read.entries);
        });
    } else {
        owner.AdoptStoredList(read.basePath, read.entries);
    }
    return read.ok;
}

bool CacheOperations::Load(const std::wstring& file) {
    if (file.empty()) return false;
    loadFile = file;
    GetVerbose().Print(1, 0, owner.LogNode(), L"%ls", GetStringObject(kStrLoadingCache).c_str());
    // On the main thread, whose builds use cached meshes, and not when cancelled before the
    // reader starts: then the cache stays as it was.
    const auto emptyCache = [this] {
        std::lock_guard guard(lock);
        meshCache.Clear();
    };
    if (GetCOREInterface()->GetQuietMode()) {
        emptyCache();
        return ReadFile();
    }
    return RunFileDialog(ProgressMode::LoadingCache, [this] { return ReadFile(); }, emptyCache);
}

bool CacheOperations::WriteFile() {
    TheVerbose& log = GetVerbose();
    OperationInterrupter interrupter(*this, L"Cancel Caching");
    // Cancelled before it began: the file on disk stays as it was.
    lastRunCancelled = interrupter.WasInterrupted();
    if (lastRunCancelled) return false;
    const std::wstring target = saveFile;
    const PathParts parts = SplitPath(target);
    if (const int32_t at = FindIllegalPathCharacter(parts.folder, parts.fileName)) {
        log.Print(1, 0, owner.LogNode(), L"Illegal characters in filename (%d)", at);
        return false;
    }
    // A missing folder has no free space to measure: its own reason, not the disk's.
    if (!platform::ResolvePathForCreation(target) && target.find_last_of(L"\\/") != target.size() - 1) {
        const std::wstring reason = L"Cannot save the cache: the folder " + parts.folder + L" does not exist.";
        log.Print(1, 0, owner.LogNode(), L"%ls", reason.c_str());
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), reason.c_str(), GetString(kStrClassName), MB_OK);
        return false;
    }
    int64_t estimateMB = 0;
    {
        std::lock_guard guard(lock);
        estimateMB = meshCache.EstimatedSizeMB();
    }
    // What killed saves of this file left goes before the space is measured, since it may be
    // what fills the disk; a save that another run has under way keeps its file.
    platform::RemoveStaleTemporaries(target);
    const auto freeBytes = platform::FreeDiskBytes(parts.folder.empty() ? L"." : parts.folder);
    const int64_t freeMB = freeBytes ? int64_t(*freeBytes >> 20) : 0;
    if (freeMB - estimateMB < kSpareMB) {
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), GetString(kStrNoSpaceForCache), GetString(kStrClassName), MB_OK);
        return false;
    }
    const FileSequence& sequence = owner.CachedSequence();
    const bool saved = korvane::SaveMeshCache(target, sequence.Name(), sequence.StoredEntries(), meshCache,
                                              lock, interrupter, owner.LogNode());
    // A cancelled save deleted its file: no success.
    lastRunCancelled = interrupter.Stopped();
    return saved && !lastRunCancelled;
}

bool CacheOperations::Save(const std::wstring& file) {
    if (file.empty()) return false;
    INode* self = owner.LogNode();
    GetVerbose().Print(1, 0, self, L"%ls", GetStringObject(kStrSavingCache).c_str());
    GetVerbose().Print(1, 1, self, L"%ls", file.c_str());
    saveFile = file;
    if (GetCOREInterface()->GetQuietMode()) return WriteFile();
    return RunFileDialog(ProgressMode::SavingCache, [this] { return WriteFile(); });
}

}  // namespace korvane
