/*
 * Fills a mesh cache from one scan of a cache file and turns the outcome into a result and log
 * lines. The scan drives two callbacks: one takes the announced mesh count and sets the progress
 * step, the other moves a record into the cache under the lock. Damage found later does not take
 * back records already cached. The damage code then picks the log lines.
 */
#include "cache/LoadMeshCache.h"

#include <mutex>

#include "cachefile/ScanCacheFile.h"
#include "platform/Text.h"
#include "verbose/Verbose.h"

namespace korvane {

namespace {

// The load's log line for the damage that ended it.
const wchar_t* DamageText(CacheFileDamage damage) {
    // LoadMeshCache handles the undamaged, unreadable and missing-marker cases itself, so default
    // stands for geometry damage and any value without a case here.
    switch (damage) {
        case CacheFileDamage::WrongHeader:
            return L"Cache-file - wrong header";
        case CacheFileDamage::WrongVersion:
            return L"Main cache-file - wrong file version";
        case CacheFileDamage::NoCacheChunk:
            return L"cache-file - cache-chunk not found";
        case CacheFileDamage::NoSubmaterial:
            return L"Cache-file - submaterial-chunk not found";
        case CacheFileDamage::UnknownProperty:
            return L"Cache-file - unknown material property";
        case CacheFileDamage::TrailingBytes:
            return L"Cache-file - data after the EOF-marker";
        default:
            return L"cache-file - geometry-chunk not found";
    }
}

}  // namespace

MeshCacheLoad LoadMeshCache(const std::wstring& path, MeshCache& cache,
                            platform::CriticalSection& lock, platform::Interrupter& interrupter,
                            INode* node) {
    TheVerbose& log = GetVerbose();
    interrupter.Start(L"Loading Cache");
    int32_t meshCount = 0, loaded = 0;
    int64_t progressStep = 1;
    CacheFileScanOptions options;
    options.listed = [&](const CacheFileScan& scan) {
        meshCount = scan.announced;
        log.Print(1, 1, node, L"reading %d cached meshes", meshCount);
        // Widened to 64 bits so that adding 100 cannot overflow. For 1000 meshes the step is 1100
        // / 100 + 1 = 12.
        progressStep = (int64_t(meshCount) + 100) / 100 + 1;
    };
    options.interrupter = &interrupter;
    options.record = [&](CacheFileRecord& record) {
        {
            // One lock spans both puts, so a thread that takes the lock sees the new mesh together
            // with its materials.
            std::lock_guard guard(lock);
            const uint64_t index = uint64_t(int64_t(record.index));
            cache.PutMesh(index, record.mesh.release());
            if (record.hasMaterials) cache.PutMaterials(index, record.materials);
        }
        if (++loaded % progressStep == 0) interrupter.Progress(loaded, meshCount);
    };
    const CacheFileScan scan = ScanCacheFile(path, options);
    if (scan.cancelled) interrupter.Progress(loaded, meshCount);

    MeshCacheLoad read;
    read.listRead = scan.listRead;
    read.ok = scan.Sound();
    if (scan.listRead) {
        read.basePath = scan.basePath;
        read.entries = scan.entries;
    }
    switch (scan.damage) {
        case CacheFileDamage::None:
            break;
        case CacheFileDamage::Unreadable:
            // The error text is an argument, not the format, so a percent sign in it prints as it
            // stands.
            log.Print(1, 0, node, L"%ls", platform::FileErrorText(scan.systemError).c_str());
            break;
        case CacheFileDamage::NoChunkEnd:
        case CacheFileDamage::NoFileEnd:
            // The flags are tested one by one, so a file lacking both markers gets both lines.
            if (!scan.chunkEndFound)
                log.Print(1, 1, node, L"Cache-file - end of cache-chunk not found");
            if (!scan.fileEndFound) log.Print(1, 1, node, L"Cache-file - EOF-marker not found");
            break;
        default:
            log.Print(1, 1, node, L"%ls", DamageText(scan.damage));
            // Reading stopped inside the records: neither end marker was reached.
            if (scan.listRead && scan.damage != CacheFileDamage::TrailingBytes) {
                log.Print(1, 1, node, L"Cache-file - end of cache-chunk not found");
                log.Print(1, 1, node, L"Cache-file - EOF-marker not found");
            }
    }
    interrupter.End();
    return read;
}

}  // namespace korvane
