#include "platform/FileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/Path.h"
#include "platform/Text.h"

namespace platform {

bool MatchesWildcard(std::wstring_view name, std::wstring_view pattern) {
    // Greedy match that returns to the last "*" on a mismatch: linear in practice, never
    // exponential.
    size_t n = 0;
    size_t p = 0;
    size_t starP = std::wstring_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == L'?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

std::vector<FoundFile> FindFiles(std::wstring_view pattern) {
    std::vector<FoundFile> found;
    const size_t cut = pattern.find_last_of(L"\\/");
    const std::wstring_view namePattern =
        cut == std::wstring_view::npos ? pattern : pattern.substr(cut + 1);
    if (namePattern.empty()) return found;
    const auto folder = cut == std::wstring_view::npos ? std::optional<std::string>(".")
                                                       : ResolvePath(pattern.substr(0, cut + 1));
    if (!folder) return found;
    // The folder's records straight into a buffer on the stack: opendir's buffer on the heap
    // cost more than reading the small folders most sequences live in (a search per object).
    const int fd = open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return found;
    const std::string prefix = folder->back() == '/' ? *folder : *folder + '/';
    alignas(dirent64) char records[16384];
    for (ssize_t size; (size = getdents64(fd, records, sizeof records)) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(records + at);
            at += entry->d_reclen;
            const std::string_view onDisk = entry->d_name;
            if (onDisk == "." || onDisk == "..") continue;
            FoundFile file{Utf8ToWide(onDisk)};
            if (!MatchesWildcard(file.name, namePattern)) continue;
            if (entry->d_type == DT_DIR || entry->d_type == DT_REG) {
                file.isFolder = entry->d_type == DT_DIR;
            } else {  // a link (followed) or a file system that does not say
                struct stat info {};
                file.isFolder = stat((prefix + std::string(onDisk)).c_str(), &info) == 0 &&
                                S_ISDIR(info.st_mode);
            }
            found.push_back(std::move(file));
        }
    }
    close(fd);
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

}  // namespace platform
