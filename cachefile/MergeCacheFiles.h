#pragma once
// Joins cache files cached from parts of one sequence into one file, as one cache of all the
// parts' records would be written. Each part is read as every reader reads it (ScanCacheFile): a
// part that is not sound is refused. The parts must describe the same sequence (equal base path
// and entries); an index held by several parts must hold the same bytes in each.
#include <string>
#include <vector>

namespace korvane {

struct CacheFileMerge {
    bool ok = false;
    std::string error;  // names the part and what is wrong with it
    int records = 0, entries = 0;
};

// Paths are on-disk UTF-8 paths. The output appears under its name only when complete.
CacheFileMerge MergeCacheFiles(const std::vector<std::string>& parts, const std::string& out);

}  // namespace korvane
