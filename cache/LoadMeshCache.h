#pragma once
// Loading a mesh cache from a cache file: every record the one scan of the format finds sound
// (cachefile/ScanCacheFile.h) is cached, with the log lines of the load. It knows nothing of the
// object whose cache it fills. One thread; the cache is touched only under lock.
#include <string>
#include <vector>

#include "cache/MeshCache.h"
#include "platform/Interrupter.h"
#include "platform/CriticalSection.h"

class INode;

namespace korvane {

struct MeshCacheLoad {
    // Every record sound and both end markers found (a cancel only leaves records unread).
    bool ok = false;
    // Header, entry list and cache chunk were sound: basePath and entries are the file's, and the
    // sound records before any damage are in the cache.
    bool listRead = false;
    std::wstring basePath;
    std::vector<std::wstring> entries;
};

// Log lines name node (may be null). The interrupter hears of the records read (every hundredth
// of them, and at a cancel) and is asked before each record.
MeshCacheLoad LoadMeshCache(const std::wstring& path, MeshCache& cache,
                            platform::CriticalSection& lock, platform::Interrupter& interrupter,
                            INode* node);

}  // namespace korvane
