/*
 * Cuts, joins and normalises folder and file names as plain text. Joining turns separators into
 * "/" first, because SplitAtSlashes, NormalizeFolder and EnsureTrailingSlash know only that one;
 * JoinEntry turns them back into "\" at the end. SplitPath takes a path apart, and JoinEntry puts
 * such pieces on a base folder through CombineFolder. A failed normalisation leaves a partial
 * text, which JoinEntry goes on to use.
 */
#include "sequence/PathText.h"

#include <algorithm>
#include <vector>

#include "platform/Path.h"
#include "platform/Shortcut.h"
#include "platform/Text.h"

namespace korvane {

namespace {

bool IsSpace(wchar_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The tokens are views into text, which must outlive them; empty ones are dropped, so "a//b/"
// gives "a" and "b".
std::vector<std::wstring_view> SplitAtSlashes(std::wstring_view text) {
    std::vector<std::wstring_view> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find(L'/', pos), text.size());
        if (end > pos) tokens.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return tokens;
}

}  // namespace

bool IsDecimalDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

void TrimSpaces(std::wstring& text) {
    size_t end = text.size();
    while (end > 0 && IsSpace(text[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && IsSpace(text[begin])) ++begin;
    text = text.substr(begin, end - begin);
}

size_t CountTrailingDigits(std::wstring_view text) {
    size_t count = 0;
    while (count < text.size() && IsDecimalDigit(text[text.size() - 1 - count])) ++count;
    return count;
}

// Only "/" counts as an ending: "a\" would become "a\/", so convert the separators first.
void EnsureTrailingSlash(std::wstring& text) {
    if (text.empty() || text.back() != L'/') text += L'/';
}

void ToBackslashes(std::wstring& text) {
    for (auto& c : text)
        if (c == L'/') c = L'\\';
}

void ToSlashes(std::wstring& text) {
    for (auto& c : text)
        if (c == L'\\') c = L'/';
}

int NormalizeFolder(std::wstring& text) {
    const bool rooted = !text.empty() && text[0] == L'/';
    // The tokens point into this copy while text is rebuilt.
    const std::wstring input = text;
    text.clear();
    for (const std::wstring_view token : SplitAtSlashes(input)) {
        if (token == L".") continue;
        if (token == L"..") {
            // Dropping a folder needs a "/" before it: "C:/a/.." shrinks to "C:", but one more
            // ".." finds none and fails, so the drive stays.
            const size_t cut = text.rfind(L'/');
            if (cut == std::wstring::npos) return -1;
            text.erase(cut);
            continue;
        }
        // Without rooted, "/a" would come back as "a/".
        if (!text.empty() || rooted) text += L'/';
        text += token;
    }
    text += L'/';
    // The limit counts the closing "/".
    return text.size() > 260 ? -1 : 0;
}

int CombineFolder(std::wstring& out, std::wstring_view base, std::wstring_view relative) {
    // base and relative must not be views of out, since it is emptied before they are copied.
    out.clear();
    std::wstring from(base);
    std::wstring rel(relative);
    ToSlashes(from);
    ToSlashes(rel);
    // A colon is a drive's or a stream's only on a drive; on a POSIX base it is a character.
    if (platform::HasDriveLetter(from) || platform::HasDriveLetter(rel)) {
        if (!rel.empty() && rel[0] == L':') return -1;
        if (rel.size() > 2 && rel.find(L':', 2) != std::wstring::npos) return -1;
    }
    // Apart from its separators, base comes back as it is here, neither normalised nor given a
    // closing "/".
    if (rel.empty()) {
        out = from;
        return 0;
    }
    if (rel[0] == L'/') {
        // Rooted at base's drive; without one (a POSIX base) the path is absolute as it is.
        if (platform::HasDriveLetter(from)) out = from.substr(0, 2);
    } else if (rel.size() < 2 || rel[1] != L':') {
        // No separator is added between the two, so base must end with one: "C:/a/" and "../b"
        // give "C:/b/".
        out = from;
    }
    out += rel;
    return NormalizeFolder(out);
}

std::wstring RelativeFolder(std::wstring_view from, std::wstring_view to) {
    std::wstring a = platform::ToLowerAscii(from);
    std::wstring b = platform::ToLowerAscii(to);
    ToSlashes(a);
    ToSlashes(b);
    NormalizeFolder(a);
    NormalizeFolder(b);
    std::wstring out;
    const wchar_t firstA = a.empty() ? L'\0' : a[0];
    const wchar_t firstB = b.empty() ? L'\0' : b[0];
    // The first character stands for the drive; no "../" path leads from one drive to another.
    if (firstA != firstB) {
        out = b;
    } else {
        const auto fromTokens = SplitAtSlashes(a);
        const auto toTokens = SplitAtSlashes(b);
        // From "c:/a/x/" to "c:/a/y/z/" two tokens are shared, so the result is one "../" and then
        // "y/z/".
        size_t common = 0;
        while (common < fromTokens.size() && common < toTokens.size() &&
               platform::EqualsNoCase(fromTokens[common], toTokens[common]))
            ++common;
        if (common < fromTokens.size() && common > 0)
            for (size_t i = common; i < fromTokens.size(); ++i) out += L"../";
        if (out.empty()) out = L"./";
        for (size_t i = common; i < toTokens.size(); ++i) {
            out += toTokens[i];
            out += L'/';
        }
    }
    if (out.empty()) return L"/";
    EnsureTrailingSlash(out);
    return out;
}

void FolderPart(std::wstring& text) { text = platform::FolderOf(text); }

std::wstring FileNamePart(std::wstring_view text, bool stripExtension) {
    const size_t cut = text.find_last_of(L"\\/");
    std::wstring name(cut != std::wstring_view::npos   ? text.substr(cut + 1)
                      : platform::HasDriveLetter(text) ? text.substr(2)
                                                       : text);
    // The first dot cuts here, the last one in SplitPath: "a.b.obj" gives "a" here and "a.b"
    // there.
    if (stripExtension) name = name.substr(0, name.find(L'.'));
    return name;
}

PathParts SplitPath(std::wstring_view path) {
    PathParts parts;
    const size_t cut = path.find_last_of(L"\\/");
    std::wstring_view name = path;
    if (cut != std::wstring_view::npos) {
        parts.folder = path.substr(0, cut);
        name = path.substr(cut + 1);
    } else if (platform::HasDriveLetter(path)) {
        parts.folder = path.substr(0, 2);
        name = path.substr(2);
    }
    const size_t dot = name.rfind(L'.');
    parts.fileName = name.substr(0, dot);
    if (dot != std::wstring_view::npos) parts.extension = name.substr(dot);
    return parts;
}

bool IsShortcutName(std::wstring_view name) {
    return name.size() >= 4 && platform::EqualsNoCase(name.substr(name.size() - 4), L".lnk");
}

std::optional<std::wstring> JoinEntry(std::wstring_view base, const PathParts& entry) {
    std::wstring path;
    CombineFolder(path, base, entry.folder);  // a failure keeps what was built
    // An empty entry folder or a failed combine can leave no closing "/". This must come before
    // ToBackslashes, or a second separator would be added.
    EnsureTrailingSlash(path);
    path += entry.fileName;
    path += entry.extension;
    ToBackslashes(path);
    if (path.size() > kMaxPathLength) return std::nullopt;
    return path;
}

bool ResolveShortcut(std::wstring& name) {
    if (!IsShortcutName(name)) return false;
    const auto target = platform::ResolveShortcutTarget(name);
    if (!target || target->size() > kMaxPathLength) return false;
    name = *target;
    return true;
}

}  // namespace korvane
