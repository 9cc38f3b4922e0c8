#pragma once
// Saving a mesh cache to a cache file: header, entry list and a record of every cached mesh of
// the entries, into a partial file beside path that replaces path only when it is whole, with the
// log lines of the save. It knows nothing of the object whose cache it writes. One thread;
// nothing may replace or remove cache entries while it runs (it reads meshes outside lock).
#include <string>
#include <vector>

#include "cache/MeshCache.h"
#include "platform/Interrupter.h"
#include "platform/CriticalSection.h"

class INode;

namespace korvane {

// True when the file was written, and when a cancel left path as it was; log lines name node
// (may be null). The interrupter hears of the records written (every hundredth of them, and at a
// cancel) and is asked before each record.
bool SaveMeshCache(const std::wstring& path, const std::wstring& basePath,
                   const std::vector<std::wstring>& entries, MeshCache& cache,
                   platform::CriticalSection& lock, platform::Interrupter& interrupter, INode* node);

}  // namespace korvane
