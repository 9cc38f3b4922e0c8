/*
 * Turns Windows-style path text into names the POSIX file system knows. Lookups go through
 * Resolve, which first tries the path as spelt and then walks it component by component, scanning
 * a folder without regard to case where the exact name is missing. The public lookup, creation and
 * reading functions build on that result, while the text helpers, such as SamePathText, work on
 * characters alone and never touch the disk. Nothing is cached, so an answer holds only for the
 * moment it was taken.
 */
#include "platform/Path.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace platform {
namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// An empty path means the working folder, because stat fails on an empty name. stat follows links,
// so a dangling link counts as missing.
bool Exists(const std::string& path, struct stat* info) {
    return stat(path.empty() ? "." : path.c_str(), info) == 0;
}

// The on-disk name in folder that equals component ignoring case; empty when none does.
std::string FindNoCase(const std::string& folder, std::wstring_view component) {
    std::string best;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return best;
    while (const dirent* entry = readdir(dir)) {
        const std::string onDisk = entry->d_name;
        // readdir gives names in no fixed order, so the scan goes on after a match and keeps the
        // smallest: "readme" finds "README" even when "Readme" comes first.
        if (EqualsNoCase(Utf8ToWide(onDisk), component) && (best.empty() || onDisk < best))
            best = onDisk;
    }
    closedir(dir);
    return best;
}

// ResolvePath that also fills info with the stat of the result. A component found with its exact
// case was stat'ed on the way, so only the other endings stat the result again.
std::optional<std::string> Resolve(std::wstring_view path, struct stat* info) {
    // A NUL inside the text would end the C string early and look up a shorter name than the one
    // asked for.
    if (path.empty() || HasDriveLetter(path) || path.find(L'\0') != std::wstring_view::npos) return std::nullopt;
    // Most paths exist as they are spelt: one stat then, not one per component.
    std::string spelt = IsSeparator(path[0]) ? "/" : "";
    for (size_t pos = 0; pos < path.size();) {
        while (pos < path.size() && IsSeparator(path[pos])) ++pos;
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end == pos) break;
        if (!spelt.empty() && spelt.back() != '/') spelt += '/';
        spelt += WideToUtf8(path.substr(pos, end - pos));
        // Separators are skipped before each name and one "/" is put back, so "tex\\\\a.png"
        // becomes "tex/a.png" and a trailing separator is dropped.
        pos = end;
    }
    if (Exists(spelt, info)) return spelt.empty() ? std::string(".") : spelt;

    std::string out = IsSeparator(path[0]) ? "/" : "";
    size_t pos = 0;
    bool known = false;  // info is the stat of out
    while (pos < path.size()) {
        while (pos < path.size() && IsSeparator(path[pos])) ++pos;
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end == pos) break;
        const std::wstring_view component = path.substr(pos, end - pos);
        pos = end;
        // FindNoCase needs the path without the coming component; it is empty for the first
        // component of a relative path.
        const std::string folder = out;
        if (!out.empty() && out.back() != '/') out += '/';
        const std::string exact = WideToUtf8(component);
        known = Exists(out + exact, info);
        // No folder scan could better "." or "..", so they are kept even when the stat fails; if
        // one comes last, the stat after the loop decides.
        if (known || component == L"." || component == L"..") {
            out += exact;
            continue;
        }
        const std::string onDisk = FindNoCase(folder, component);
        if (onDisk.empty()) return std::nullopt;
        // Later components are looked up below the name found here: "textures\wood.png" goes on
        // from "Textures" when that is the name on disk.
        out += onDisk;
    }
    // After a match without regard to case, info still belongs to the failed exact spelling, so
    // the result needs its own stat.
    if (!known && !Exists(out, info)) return std::nullopt;
    return out.empty() ? std::string(".") : out;
}

}  // namespace

bool HasDriveLetter(std::wstring_view path) {
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

std::wstring FolderOf(std::wstring_view path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, cut + 1));
}

namespace {
// SamePathText and PathTextKey both fold through this function, which keeps equal texts and equal
// keys in step.
wchar_t PathTextKeyChar(wchar_t c) {
    return AsciiLower(c == L'/' ? L'\\' : c);
}
}  // namespace

bool SamePathText(std::wstring_view a, std::wstring_view b) {
    // Folding maps one character to one, so texts of different length cannot match; "a//b" and
    // "a/b" therefore differ here, though Resolve treats them alike.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (PathTextKeyChar(a[i]) != PathTextKeyChar(b[i])) return false;
    }
    return true;
}

std::wstring PathTextKey(std::wstring_view path) {
    std::wstring key(path);
    for (wchar_t& c : key) c = PathTextKeyChar(c);
    return key;
}

std::wstring PathForDisplay(std::wstring_view path) {
    std::wstring text(path);
    for (wchar_t& c : text)
        if (IsSeparator(c)) c = L'/';
    return text;
}

std::wstring AbsolutePath(std::wstring_view path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(WideToUtf8(path)), ec);
    // ".." is folded as text without looking at links: "a/link/../b" gives "a/b" wherever link
    // points.
    return ec ? std::wstring(path) : Utf8ToWide(absolute.lexically_normal().string());
}

std::optional<std::string> ResolvePath(std::wstring_view path) {
    struct stat info {};
    return Resolve(path, &info);
}

std::optional<std::string> ResolveFilePath(std::wstring_view path, bool allowFolders) {
    struct stat info {};
    auto native = Resolve(path, &info);
    // Resolve left the stat of the result in info, so the folder test costs no further system
    // call; a link to a folder counts as a folder.
    if (!native || (!allowFolders && S_ISDIR(info.st_mode))) return std::nullopt;
    return native;
}

bool DoesFileExist(std::wstring_view path, bool allowFolders) {
    return ResolveFilePath(path, allowFolders).has_value();
}

std::optional<std::string> ResolvePathForCreation(std::wstring_view path, bool* existed) {
    auto native = ResolvePath(path);
    // Set before the failure returns below, so false can also come with nullopt.
    if (existed) *existed = native.has_value();
    if (native) return native;
    size_t split = path.size();
    while (split > 0 && !IsSeparator(path[split - 1])) --split;
    const std::wstring_view name = path.substr(split);
    if (name.empty()) return std::nullopt;
    std::optional<std::string> folder = ".";
    // The separator is cut from the folder unless it is the root itself: "out\new.txt" has split 4
    // and looks up "out", while "\new.txt" has split 1 and keeps "\".
    if (split > 0) folder = ResolvePath(split == 1 ? path.substr(0, 1) : path.substr(0, split - 1));
    if (!folder) return std::nullopt;
    return *folder + "/" + WideToUtf8(name);
}

std::optional<std::string> ReadFileBytes(std::wstring_view path, size_t maxBytes) {
    const auto native = ResolveFilePath(path);
    if (!native) return std::nullopt;
    // ResolveFilePath turns away only folders; FIFOs and devices are refused when ReadRegularFile
    // opens the name.
    return ReadRegularFile(*native, maxBytes);
}

}  // namespace platform
