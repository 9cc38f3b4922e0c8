#include "importers/common/FolderPaths.h"

#include "platform/Path.h"

namespace importers {

std::wstring FolderOf(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash + 1));
}

std::wstring InFolder(std::wstring_view folder, std::wstring_view name) {
    const bool absolute = !name.empty() && (name[0] == L'/' || name[0] == L'\\' || platform::HasDriveLetter(name));
    return absolute ? std::wstring(name) : std::wstring(folder) + std::wstring(name);
}

}  // namespace importers
