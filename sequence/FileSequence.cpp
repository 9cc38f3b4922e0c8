/*
 * Turns a file name into the ordered list of files to play. Resolve splits the name into folder,
 * prefix, digit count and extension, then fills the list from a list file, a folder search or the
 * single file; SetList and SetRelativeList take ready paths instead. All of them end in Replace,
 * which reports whether the list changed. The accessors answer an index outside the list with a
 * neutral value.
 */
#include "sequence/FileSequence.h"

#include <algorithm>

#include "platform/FileSearch.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "sequence/ObjectFileList.h"
#include "sequence/PathText.h"

namespace korvane {

bool FileSequence::IsListFile() const {
    return platform::EqualsNoCase(extension_, L".ofl");
}

bool FileSequence::Replace(std::vector<SequenceEntry> entries) {
    // Must run before the move, which leaves entries without its content.
    const bool changed = entries_ != entries;
    entries_ = std::move(entries);
    return changed;
}

std::vector<SequenceEntry> FileSequence::FindNumbered() const {
    // The name's own separator joins folder and file ("\" for Windows-style names), so that an
    // entry equals the name it was found from.
    const wchar_t separator =
        folder_.size() < name_.size() && name_[folder_.size()] == L'/' ? L'/' : L'\\';
    std::vector<SequenceEntry> found;
    for (const auto& hit : platform::FindFiles(folder_ + L"\\" + prefix_ + L"*" + extension_)) {
        if (hit.isFolder) continue;
        const size_t dot = hit.name.rfind(L'.');
        if (dot == std::wstring::npos) continue;
        const std::wstring_view stem = std::wstring_view(hit.name).substr(0, dot);
        // For mesh_0010.obj the digit count is 4, so mesh_0011.obj stays and mesh_10.obj is
        // dropped.
        if (CountTrailingDigits(stem) != static_cast<size_t>(digitCount_)) continue;
        // The given extension, in its letter case, replaces the hit's own.
        std::wstring path = folder_ + separator;
        path += stem;
        path += extension_;
        if (IsShortcutName(path) || path.size() > kMaxPathLength) continue;
        // The rebuilt path can differ from the hit in the extension's letter case, and where file
        // names are case-sensitive it may then name no file.
        if (platform::DoesFileExist(path)) found.push_back({std::move(path)});
    }
    // With equal leading text and equal digit counts, text order is number order: 0009 comes
    // before 0010.
    std::sort(found.begin(), found.end(),
              [](const SequenceEntry& a, const SequenceEntry& b) { return a.path < b.path; });
    return found;
}

bool FileSequence::Resolve(std::wstring& name) {
    ResolveShortcut(name);
    name_ = name;
    const PathParts parts = SplitPath(name_);
    folder_ = parts.folder;
    extension_ = parts.extension;
    digitCount_ = static_cast<int32_t>(CountTrailingDigits(parts.fileName));
    prefix_ = parts.fileName.substr(0, parts.fileName.size() - digitCount_);

    // Tested before the digits, so that frames01.ofl is read as a list and not searched as a
    // numbered sequence.
    if (IsListFile()) {
        static const std::vector<std::wstring> none;
        return Replace(
            ReadObjectFileList(name_, supportedExtensions ? *supportedExtensions : none));
    }
    if (digitCount_ > 0) return Replace(FindNumbered());
    std::vector<SequenceEntry> single;
    if (platform::DoesFileExist(name_)) single.push_back({name_});
    return Replace(std::move(single));
}

// Only name and entries change; folder, prefix, extension and digit count stay as the last Resolve
// left them.
bool FileSequence::SetList(const std::wstring& name, const std::vector<std::wstring>& paths) {
    name_ = name;
    std::vector<SequenceEntry> entries;
    entries.reserve(paths.size());
    for (const auto& path : paths) entries.push_back({path});
    return Replace(std::move(entries));
}

// Stored entries that JoinEntry gives no path for are left out, so later ones move up and the list
// can be shorter than the stored one.
bool FileSequence::SetRelativeList(const std::wstring& name,
                                   const std::vector<std::wstring>& storedEntries) {
    const std::wstring base = SplitPath(name).folder + L"\\";
    std::vector<std::wstring> paths;
    paths.reserve(storedEntries.size());
    for (const auto& stored : storedEntries)
        if (std::optional<std::wstring> path = JoinEntry(base, SplitPath(stored))) paths.push_back(std::move(*path));
    return SetList(name, paths);
}

std::optional<std::wstring> FileSequence::PathAt(int32_t index) const {
    if (index < 0 || index >= Count()) return std::nullopt;
    return entries_[index].path;
}

std::wstring FileSequence::ExtensionAt(int32_t index) const {
    if (index < 0 || index >= Count()) return {};
    // The text after the file name's last dot, as SplitPath finds it; asked at every build.
    const std::wstring_view path = entries_[index].path;
    const size_t dot = path.rfind(L'.');
    const size_t cut = path.find_last_of(L"\\/");
    // In C:\v1.2\mesh the last dot belongs to the folder, so the file has no extension.
    if (dot == std::wstring_view::npos || (cut != std::wstring_view::npos && dot < cut)) return {};
    return platform::ToUpperAscii(path.substr(dot + 1));
}

int32_t FileSequence::QuarterTurnsAt(int32_t index) const {
    return index >= 0 && index < Count() ? entries_[index].quarterTurns : 0;
}

float FileSequence::ScaleAt(int32_t index) const {
    return index >= 0 && index < Count() ? entries_[index].scale : 1.0f;
}

int32_t FileSequence::IndexOfName() const {
    // Comes before the singleFile test: a list of one has just one possible position, whatever the
    // playback mode or name.
    if (entries_.size() == 1) return 0;
    if (!singleFile) return kNoFile;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (platform::EqualsNoCase(entries_[i].path, name_)) return static_cast<int32_t>(i);
    return kNoFile;
}

std::vector<std::wstring> FileSequence::StoredEntries() const {
    std::vector<std::wstring> stored;
    stored.reserve(entries_.size());
    for (const auto& entry : entries_) stored.push_back(StoredEntry(name_, entry.path));
    return stored;
}

std::wstring StoredEntry(const std::wstring& sequenceName, const std::wstring& path) {
    std::wstring stored = RelativeFolder(SplitPath(sequenceName).folder, SplitPath(path).folder);
    ToBackslashes(stored);
    // No separator is added, so a relative folder that is not empty has to end with its own.
    return stored + FileNamePart(path, false);
}

}  // namespace korvane
