#include "platform/FileOperations.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/Path.h"
#include "platform/Text.h"

namespace platform {
namespace {

// The on-disk path of a file that may not exist yet: its folder resolved, its name as given.
std::optional<std::string> TargetPath(std::wstring_view path) {
    if (auto existing = ResolvePath(path)) return existing;
    size_t split = path.size();
    while (split > 0 && path[split - 1] != L'\\' && path[split - 1] != L'/') --split;
    const std::wstring_view name = path.substr(split);
    if (name.empty()) return std::nullopt;
    std::optional<std::string> folder = ".";
    if (split > 0) folder = ResolvePath(split == 1 ? path.substr(0, 1) : path.substr(0, split - 1));
    if (!folder) return std::nullopt;
    return *folder + "/" + WideToUtf8(name);
}

}  // namespace

bool DeleteFile(std::wstring_view path) {
    if (!DoesFileExist(path)) return false;
    const auto native = ResolvePath(path);
    return native && std::remove(native->c_str()) == 0;
}

bool MoveFileReplacing(std::wstring_view from, std::wstring_view to) {
    if (!DoesFileExist(from)) return false;
    const auto source = ResolvePath(from);
    const auto target = TargetPath(to);
    return source && target && std::rename(source->c_str(), target->c_str()) == 0;
}

}  // namespace platform
