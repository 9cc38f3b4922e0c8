// Saving the cache to a cache file: the writer body and the object's operation around it.
#include <chrono>
#include <mutex>

#include "object/BackgroundWork.h"
#include "cache/CacheFileWriter.h"
#include "cache/CacheFileFormat.h"
#include "sequence/FindIllegalPathCharacter.h"
#include "object/OperationProgress.h"
#include "host/Interface.h"
#include "host/Services.h"
#include "cache/Verbose.h"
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

bool WriteCacheFile(Korvane& object) {
    INode* node = object.node;
    TheVerbose& log = GetVerbose();
    if (object.progressDialog) object.progressDialog->SetText(IDC_PROGRESS_COUNT, L"0 of 0");
    const int32_t entryCount = object.sequence.Count();
    int32_t meshCount = 0;
    int64_t estimateMB = 0;
    {
        std::lock_guard lock(object.cacheLock);
        object.nextCacheIndex = 0;
        // Only the meshes that get a record are announced.
        for (const auto& [index, mesh] : object.meshCache.Meshes())
            if (index < uint64_t(entryCount) && CacheFileWriter::HasRecord(*mesh)) ++meshCount;
        estimateMB = object.meshCache.EstimatedSizeMB();
    }
    object.savedCount = 0;

    const std::wstring target = object.saveCacheFile;
    const PathParts parts = SplitPath(target);
    if (const int32_t at = FindIllegalPathCharacter(parts.folder, parts.fileName)) {
        log.Print(1, 0, node, L"Illegal characters in filename (%d)", at);
        return false;
    }
    const auto freeBytes = platform::FreeDiskBytes(parts.folder.empty() ? L"." : parts.folder);
    const int64_t freeMB = freeBytes ? int64_t(*freeBytes >> 20) : 0;
    if (freeMB - estimateMB < kSpareMB) {
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), GetString(kStrNoSpaceForCache), GetString(kStrClassName), MB_OK);
        return false;
    }

    const std::wstring partial = platform::PartialPathOf(target);
    CacheFileWriter writer;
    if (!writer.Open(partial)) {
        log.Print(1, 0, node, L"Cannot create cache-file");
        return false;
    }
    writer.WriteHeader(object.sequence.Name(), object.sequence.StoredEntries());
    writer.WriteInt(kCacheChunk);
    writer.WriteInt(meshCount);
    log.Print(1, 1, node, L"%d cached meshes", meshCount);

    const int32_t progressStep = (meshCount + 100) / 100 + 1;
    for (;;) {
        const Mesh* mesh = nullptr;
        int32_t index = 0;
        MaterialSet materials;
        bool hasMaterials = false;
        {
            std::lock_guard lock(object.cacheLock);
            const auto& meshes = object.meshCache.Meshes();
            auto it = meshes.lower_bound(uint64_t(object.nextCacheIndex));
            if (it != meshes.end() && it->first < uint64_t(entryCount)) {
                index = int32_t(it->first);
                mesh = it->second.get();
                object.nextCacheIndex = index + 1;
            }
        }
        if (!mesh) break;
        CheckEscape(object, L"Cancel Caching");
        if (object.cancelRequested) {
            UpdateProgress(object, -1);
            break;
        }
        if (!CacheFileWriter::HasRecord(*mesh)) continue;
        // Nothing replaces or removes entries while the save runs: the mesh is read unlocked.
        {
            std::lock_guard lock(object.cacheLock);
            hasMaterials = object.meshCache.HasMaterials(uint64_t(index));
            if (hasMaterials) materials = object.meshCache.CopyMaterials(uint64_t(index));
        }
        writer.WriteMeshRecord(index, *mesh, hasMaterials ? &materials : nullptr);
        if (++object.savedCount % progressStep == 0) UpdateProgress(object, -1);
    }
    writer.WriteInt(kCacheChunkEnd);
    writer.WriteInt(kCacheFileEnd);
    const bool written = writer.Close();

    if (object.cancelRequested) {
        platform::DeleteFile(partial);
        log.Print(1, 1, node, L"caching canceled --> cachefile deleted");
        return true;
    }
    if (!written || !platform::MoveFileReplacing(partial, target)) {
        platform::DeleteFile(partial);
        log.Print(1, 0, node, L"Cannot create cache-file");
        return false;
    }
    return true;
}

bool Korvane::SaveCache(const std::wstring& file) {
    if (file.empty()) return false;
    const auto started = std::chrono::steady_clock::now();
    INode* self = FindNode();
    GetVerbose().Print(1, 0, self, L"%ls", GetStringObject(kStrSavingCache).c_str());
    GetVerbose().Print(1, 1, self, L"%ls", file.c_str());
    saveCacheFile = file;
    if (GetCOREInterface()->GetQuietMode()) return WriteCacheFile(*this);

    const bool written = RunCacheFileDialog(*this, ProgressMode::SavingCache, started);
    RefreshRollups(GetCOREInterface()->GetTime());
    return written;  // the writer's result, not a plain true: a failed save is no success
}
