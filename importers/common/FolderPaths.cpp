/*
 * Joins a name to a folder by plain concatenation, so a folder that isn't empty must end in its
 * separator.
 */
#include "importers/common/FolderPaths.h"

#include "platform/Path.h"

namespace importers {

std::wstring InFolder(std::wstring_view folder, std::wstring_view name) {
    // An empty name counts as relative and gives the folder itself.
    const bool absolute = !name.empty() && (name[0] == L'/' || name[0] == L'\\' || platform::HasDriveLetter(name));
    return absolute ? std::wstring(name) : std::wstring(folder) + std::wstring(name);
}

}  // namespace importers
