// Saving the cache to a cache file: the writer's thread body and the object's operation around it.
#include <chrono>
#include <mutex>

#include "object/BackgroundWork.h"
#include "cache/SaveMeshCache.h"
#include "object/CacheFileProgressCB.h"
#include "sequence/FindIllegalPathCharacter.h"
#include "object/OperationProgress.h"
#include "host/Interface.h"
#include "host/Services.h"
#include "verbose/Verbose.h"
#include "object/Korvane.h"
#include "platform/AtomicFile.h"
#include "platform/FileOperations.h"
#include "platform/SystemInfo.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#include "sequence/PathText.h"

namespace {

// Free space below the estimate plus this many MiB refuses the save.
constexpr int64_t kSpareMB = 200;

}  // namespace

bool Korvane::WriteCacheFile() {
    TheVerbose& log = GetVerbose();
    if (progressDialog) progressDialog->SetText(IDC_PROGRESS_COUNT, L"0 of 0");
    cache.cacheFileDone = 0;
    const std::wstring target = cache.saveCacheFile;
    const PathParts parts = SplitPath(target);
    if (const int32_t at = FindIllegalPathCharacter(parts.folder, parts.fileName)) {
        log.Print(1, 0, node, L"Illegal characters in filename (%d)", at);
        return false;
    }
    int64_t estimateMB = 0;
    {
        std::lock_guard lock(cache.cacheLock);
        estimateMB = cache.meshCache.EstimatedSizeMB();
    }
    // A .partial here is what a killed save of this file left: it goes before the space is
    // measured, since it may be what fills the disk, and a refused save leaves nothing behind.
    platform::DeleteFile(platform::PartialPathOf(target));
    const auto freeBytes = platform::FreeDiskBytes(parts.folder.empty() ? L"." : parts.folder);
    const int64_t freeMB = freeBytes ? int64_t(*freeBytes >> 20) : 0;
    if (freeMB - estimateMB < kSpareMB) {
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), GetString(kStrNoSpaceForCache), GetString(kStrClassName), MB_OK);
        return false;
    }
    CacheFileProgressCB progress(*this, L"Cancel Caching");
    return ::SaveMeshCache(target, sequence.Name(), sequence.StoredEntries(), cache.meshCache, cache.cacheLock, progress, node);
}

bool Korvane::SaveCache(const std::wstring& file) {
    if (file.empty()) return false;
    const auto started = std::chrono::steady_clock::now();
    INode* self = FindNode();
    GetVerbose().Print(1, 0, self, L"%ls", GetStringObject(kStrSavingCache).c_str());
    GetVerbose().Print(1, 1, self, L"%ls", file.c_str());
    cache.saveCacheFile = file;
    if (GetCOREInterface()->GetQuietMode()) return WriteCacheFile();

    const bool written = RunCacheFileDialog(*this, ProgressMode::SavingCache, started, [this] { return WriteCacheFile(); });
    rollups.RefreshAll(GetCOREInterface()->GetTime());
    return written;  // the writer's result, not a plain true: a failed save is no success
}
