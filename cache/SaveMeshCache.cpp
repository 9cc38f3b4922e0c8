/*
 * Writes the cached meshes in index order to a temporary file, which is committed over the target
 * only when it closed well and no cancel was seen. A first pass under the lock counts the meshes
 * that get a record, because the count stands ahead of them in the file. The record loop then
 * takes the lock briefly to find a mesh and again to copy its materials, and writes with the lock
 * released.
 */
#include "cache/SaveMeshCache.h"

#include <mutex>
#include <optional>

#include "cachefile/CacheFileFormat.h"
#include "cachefile/CacheFileWriter.h"
#include "platform/AtomicFile.h"
#include "platform/FileMapping.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"
#include "verbose/Verbose.h"

namespace korvane {

namespace {

bool Save(const std::wstring& path, const std::wstring& basePath, const std::vector<std::wstring>& entries,
          MeshCache& cache, platform::CriticalSection& lock, platform::Interrupter& interrupter, INode* node) {
    TheVerbose& log = GetVerbose();
    const int32_t entryCount = int32_t(entries.size());
    int32_t meshCount = 0;
    {
        std::lock_guard guard(lock);
        // Only the meshes that get a record are announced.
        for (const auto& [index, mesh] : cache.Meshes())
            if (index < uint64_t(entryCount) && CacheFileWriter::HasRecord(*mesh)) ++meshCount;
    }

    // Written to a temporary file of this save's own, so that two saves of one file never share one.
    const std::optional<std::string> target = platform::ResolvePathForCreation(path);
    // Stays empty when the path does not resolve, so the checks below must test for that first.
    std::optional<platform::AtomicFile> file;
    if (target) file.emplace(*target);
    CacheFileWriter writer;
    if (!file || !file->IsOpen() || !writer.Open(platform::Utf8ToWide(file->TempPath()))) {
        log.Print(1, 0, node, L"Cannot create cache-file");
        // The system's reason below it: a missing folder, a limit of open files, a full disk.
        const std::wstring reason =
            !file             ? platform::FileErrorText(platform::FileError::PathNotFound)
            : !file->IsOpen() ? platform::Utf8ToWide(platform::RegularFileErrorText(file->Error()))
                              : platform::FileErrorText(platform::LastFileError());
        log.Print(1, 1, node, L"%ls", reason.c_str());
        return false;
    }
    writer.WriteHeader(basePath, entries);
    writer.WriteInt(kCacheChunk);
    writer.WriteInt(meshCount);
    log.Print(1, 1, node, L"%d cached meshes", meshCount);

    // 250 meshes give 350 / 100 + 1 = 4, so the count is reported after records 4, 8 and so on to
    // 248.
    const int32_t progressStep = (meshCount + 100) / 100 + 1;
    int32_t nextIndex = 0;
    int32_t saved = 0;
    bool cancelled = false;
    for (;;) {
        const Mesh* mesh = nullptr;
        int32_t index = 0;
        MaterialSet materials;
        bool hasMaterials = false;
        {
            // The search resumes by index, not by a kept iterator, since the lock is dropped in
            // between. With meshes at 0, 3 and 7, nextIndex goes 0, 1, 4, 8 and the last search
            // finds nothing.
            std::lock_guard guard(lock);
            const auto& meshes = cache.Meshes();
            auto it = meshes.lower_bound(uint64_t(nextIndex));
            if (it != meshes.end() && it->first < uint64_t(entryCount)) {
                index = int32_t(it->first);
                mesh = it->second.get();
                nextIndex = index + 1;
            }
        }
        if (!mesh) break;
        if (interrupter.WasInterrupted()) {
            cancelled = true;
            interrupter.Progress(saved, meshCount);
            break;
        }
        // The same test as in the count above; if the two differed, the announced number would not
        // match the records.
        if (!CacheFileWriter::HasRecord(*mesh)) continue;
        // Nothing replaces or removes entries while the save runs: the mesh is read unlocked.
        {
            std::lock_guard guard(lock);
            hasMaterials = cache.HasMaterials(uint64_t(index));
            if (hasMaterials) materials = cache.CopyMaterials(uint64_t(index));
        }
        // Null tells the writer that no set is stored, which an empty set would not.
        writer.WriteMeshRecord(index, *mesh, hasMaterials ? &materials : nullptr);
        if (++saved % progressStep == 0) interrupter.Progress(saved, meshCount);
    }
    writer.WriteInt(kCacheChunkEnd);
    writer.WriteInt(kCacheFileEnd);
    // Closed before the commit. The result is looked at only after the cancel, so a cancelled save
    // returns true even if writing failed.
    const bool written = writer.Close();

    // A cancel during the last record still stops the save.
    if (cancelled || interrupter.WasInterrupted()) {
        log.Print(1, 1, node, L"caching canceled --> cachefile deleted");
        return true;
    }
    if (!written || !file->Commit()) {
        log.Print(1, 0, node, L"Cannot create cache-file");
        return false;
    }
    return true;
}

}  // namespace

bool SaveMeshCache(const std::wstring& path, const std::wstring& basePath,
                   const std::vector<std::wstring>& entries, MeshCache& cache,
                   platform::CriticalSection& lock, platform::Interrupter& interrupter, INode* node) {
    // Save returns from several places; calling it from here gives each of them the matching End.
    interrupter.Start(L"Saving Cache");
    const bool saved = Save(path, basePath, entries, cache, lock, interrupter, node);
    interrupter.End();
    return saved;
}

}  // namespace korvane
