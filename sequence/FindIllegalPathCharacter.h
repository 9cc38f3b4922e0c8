#pragma once
// Checks a folder and a file name before a file is created or read by that name.
#include <cstdint>
#include <string_view>

namespace korvane {

// 0 when both are acceptable, otherwise the 1-based position of the first offending character
// (in the folder, or else in the name). A folder of two or more characters must start with a
// drive ("C:"), two backslashes or, on this platform, "/". Beyond that only what this platform
// forbids is refused: NUL anywhere (past the folder's second character), and in the name a
// separator, "/" or "\" (both separate folders here, so no file can be named with one).
int32_t FindIllegalPathCharacter(std::wstring_view folder, std::wstring_view name);

}  // namespace korvane
