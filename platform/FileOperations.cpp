/*
 * Deletes and renames files by turning path text into on-disk paths first, so a name spelt in
 * another case still reaches the existing entry; folders are refused as source.
 */
#include "platform/FileOperations.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/Path.h"

namespace platform {

bool DeleteFile(std::wstring_view path) {
    const auto native = ResolveFilePath(path);
    return native && std::remove(native->c_str()) == 0;
}

bool MoveFileReplacing(std::wstring_view from, std::wstring_view to) {
    const auto source = ResolveFilePath(from);
    if (!source) return false;
    const auto target = ResolvePathForCreation(to);
    return target && std::rename(source->c_str(), target->c_str()) == 0;
}

}  // namespace platform
