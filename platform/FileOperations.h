#pragma once
// Deleting and renaming files by Windows-style path text (platform/Path.h), as DeleteFileW and
// MoveFileExW with MOVEFILE_REPLACE_EXISTING do.
#include <string_view>

namespace platform {

// False when the file does not exist or cannot be deleted.
bool DeleteFile(std::wstring_view path);
// Renames from (an existing file) to to, replacing a file there in one step; to's folder must
// exist. False when that cannot be done.
bool MoveFileReplacing(std::wstring_view from, std::wstring_view to);

}  // namespace platform
