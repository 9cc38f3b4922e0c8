#pragma once
// Windows-style path text on the POSIX file system.
//
// "\" and "/" both separate components; repeated separators collapse. A component that does not
// exist with its exact case is looked up in its folder ignoring ASCII letter case (as the Windows
// file system compares names); when several names match, the first in byte order wins. POSIX
// absolute paths work as they are; other paths are taken from the working folder.
// A leading drive ("C:" followed by a separator or nothing) names no place on this system, so such
// a path is never found: a scene moved from Windows keeps working through its relative entries.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True when the text begins with a letter and a colon ("C:", "d:\x").
bool HasDriveLetter(std::wstring_view path);

// The text up to and including its last separator ("\" or "/", whichever comes last); empty when
// it has none ("a.obj", "C:a.obj").
std::wstring FolderOf(std::wstring_view path);

// Path texts equal as Windows compares them: without regard to ASCII case, "\" and "/" alike.
bool SamePathText(std::wstring_view a, std::wstring_view b);
// The one text of every path text SamePathText finds equal: ASCII lower case, "\" as separator.
std::wstring PathTextKey(std::wstring_view path);

// A path as this system writes it for people to read: its separators are the system's ("/" here).
// Stored forms keep theirs; this is for labels, status lines and messages only.
std::wstring PathForDisplay(std::wstring_view path);

// The path taken from the working folder when relative, "." and ".." folded away, as wide text
// (converted by Utf8ToWide, never by the locale); the text as given when the working folder is
// unknown.
std::wstring AbsolutePath(std::wstring_view path);

// The on-disk UTF-8 path of an existing file or folder; nullopt when some component is missing.
std::optional<std::string> ResolvePath(std::wstring_view path);

// The on-disk UTF-8 path of an existing file; a folder counts only with allowFolders. Symbolic
// links are followed. nullopt otherwise.
std::optional<std::string> ResolveFilePath(std::wstring_view path, bool allowFolders = false);

// True for an existing file; a folder counts only with allowFolders. Symbolic links are followed.
bool DoesFileExist(std::wstring_view path, bool allowFolders = false);

// The on-disk path of a file that may not exist yet: its own when it exists, else its folder's
// ("." when the text names none) with the name as given. nullopt when that folder is missing or
// the text names no file (it ends in a separator). existed (may be null) says which it was.
std::optional<std::string> ResolvePathForCreation(std::wstring_view path, bool* existed = nullptr);

// The first maxBytes bytes (all by default) of an existing file; nullopt when it is missing, a
// folder, not a regular file (a FIFO or device, which is never read) or unreadable.
std::optional<std::string> ReadFileBytes(std::wstring_view path, size_t maxBytes = SIZE_MAX);

}  // namespace platform
