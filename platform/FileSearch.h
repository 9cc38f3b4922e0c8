#pragma once
// The one-folder file search that FindFirstFile/FindNextFile offer.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FoundFile {
    std::wstring name;  // as on disk, without folder
    bool isFolder = false;
};

// The entries of the pattern's folder whose names match its last component, where "*" stands for
// any run of characters and "?" for one, ignoring ASCII letter case ("C:\m\shot*.obj" finds
// SHOT0001.OBJ). The folder is resolved as any path is (platform/Path.h); a missing folder or a
// pattern ending in a separator finds nothing. In name order; "." and ".." are not reported.
std::vector<FoundFile> FindFiles(std::wstring_view pattern);

// Whether name matches a wildcard pattern as FindFiles matches it.
bool MatchesWildcard(std::wstring_view name, std::wstring_view pattern);

}  // namespace platform
