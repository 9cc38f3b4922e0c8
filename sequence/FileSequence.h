#pragma once
// The ordered list of mesh files an object plays back, built from its file name: a numbered
// sequence (every file of the folder with the same leading text, digit count and extension), a
// single file, or an Object File List (".ofl"). Main thread only; a value member of the object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sequence/SequenceEntry.h"

namespace korvane {

class FileSequence {
public:
    // Copy of the singleFile parameter, set by the caller before each resolution.
    bool singleFile = false;
    // Extensions (without dot) of every usable importer; list-file lines must have one of them.
    // One list for all objects of the same importers; none means no extension is supported.
    std::shared_ptr<const std::vector<std::wstring>> supportedExtensions;

    // Rebuilds the list from name, which is replaced by its target when it is a shortcut.
    // Each of these returns whether the list differs from the one before.
    bool Resolve(std::wstring& name);
    // One entry per path, in the given order, none checked for existence.
    bool SetList(const std::wstring& name, const std::vector<std::wstring>& paths);
    // Rebuilds from stored entries (see StoredEntries), taken relative to the folder of name.
    bool SetRelativeList(const std::wstring& name, const std::vector<std::wstring>& storedEntries);

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    std::optional<std::wstring> PathAt(int32_t index) const;
    // The entry's extension without dot, upper case; empty for an invalid index.
    std::wstring ExtensionAt(int32_t index) const;
    int32_t QuarterTurnsAt(int32_t index) const;
    float ScaleAt(int32_t index) const;
    // The position of the name for single-file playback: 0 for a one-entry list, kNoFile when
    // singleFile is off or the name is no entry (a list file's own path never is).
    int32_t IndexOfName() const;

    std::wstring Name() const { return name_; }
    const std::wstring& Folder() const { return folder_; }
    const std::wstring& Prefix() const { return prefix_; }
    // With its dot, as the name has it; may be empty.
    const std::wstring& Extension() const { return extension_; }
    bool IsListFile() const;
    int32_t DigitCount() const { return digitCount_; }
    const std::vector<SequenceEntry>& Entries() const { return entries_; }

    // Every entry in the form scene and cache files store: the lower-case relative folder from
    // the name's folder to the entry's, with backslashes, then the entry's file name.
    std::vector<std::wstring> StoredEntries() const;

private:
    bool Replace(std::vector<SequenceEntry> entries);
    std::vector<SequenceEntry> FindNumbered() const;

    std::wstring name_;
    std::vector<SequenceEntry> entries_;
    std::wstring prefix_;
    std::wstring folder_;
    std::wstring extension_;
    int32_t digitCount_ = 0;
};

// The stored form of one path of a sequence named sequenceName.
std::wstring StoredEntry(const std::wstring& sequenceName, const std::wstring& path);

}  // namespace korvane
