#pragma once
// The small path functions that the sequence, scene saving and cache files share. They work on
// Windows-style text ("\" or "/", drive letters) and touch no file, except ResolveShortcut.
//
// White space is ASCII white space and the Unicode space characters; decimal digits are 0-9;
// letter case is ASCII letter case. Texts are not limited in length; callers that build full
// paths skip those longer than kMaxPathLength.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// Longest path the program handles (a Windows path buffer less its terminator).
constexpr size_t kMaxPathLength = 259;

bool IsDecimalDigit(wchar_t c);
void TrimSpaces(std::wstring& text);
size_t CountTrailingDigits(std::wstring_view text);
// Appends "/" unless the text already ends with one ("" becomes "/").
void EnsureTrailingSlash(std::wstring& text);
void ToBackslashes(std::wstring& text);
void ToSlashes(std::wstring& text);

// Folder text with "/" separators made canonical: "." dropped, ".." applied, repeated separators
// collapsed, one "/" at the end. -1 when ".." climbs above the start (the text then holds what was
// built so far) or the result is longer than 260 characters; else 0.
int NormalizeFolder(std::wstring& text);

// out = the folder relative resolved against the folder base, normalised, "/" separators. An
// absolute relative ("D:/x") stays absolute; one beginning with a separator is rooted at base's
// drive, or kept as it is when base has no drive (a POSIX path). -1 for a relative holding a ":"
// other than a drive's (out empty) or when normalising fails (out as far as it got); else 0.
int CombineFolder(std::wstring& out, std::wstring_view base, std::wstring_view relative);

// The lower-case path that leads from folder "from" to folder "to" ("./meshes/", "../y/z/"),
// or the whole of "to" when they start differently (another drive).
std::wstring RelativeFolder(std::wstring_view from, std::wstring_view to);

// Cuts the text after its last separator ("\" or "/", as platform::FolderOf); none: empty.
void FolderPart(std::wstring& text);

// The file name of the text (after the last separator, or after a leading drive); empty when the
// text ends with a separator. With stripExtension the name is cut at its first ".".
std::wstring FileNamePart(std::wstring_view text, bool stripExtension);

// A path split as the host's SplitFilename splits one: folder without trailing separator, file
// name without extension, extension with its dot (from the last "." of the file name).
struct PathParts {
    std::wstring folder;
    std::wstring fileName;
    std::wstring extension;
};
PathParts SplitPath(std::wstring_view path);

// The full path of an entry given relative to the folder base (which ends with a separator), with
// "\" separators; nullopt when it is longer than kMaxPathLength. A folder that cannot be combined
// keeps what was built, as list files and stored entries have always been read.
std::optional<std::wstring> JoinEntry(std::wstring_view base, const PathParts& entry);

// True for a name ending in ".lnk" (any case).
bool IsShortcutName(std::wstring_view name);

// Replaces a name ending in ".lnk" (any case) by the target its shortcut names; a shortcut that
// cannot be read, or whose target is longer than kMaxPathLength, leaves the name as it was.
// Returns whether the name was replaced.
bool ResolveShortcut(std::wstring& name);

}  // namespace korvane
