#pragma once
// A file that appears under its final name only when it is complete. The caller writes
// TempPath(), a fixed name beside the final one ("." + name + ".tmp" in the same folder, so the
// rename never crosses a file system and a later run that writes the same file overwrites what a
// killed one left), then Commit flushes it to disk and renames it over the final name. Without a
// commit the temporary file is deleted. Paths are on-disk UTF-8 paths (ResolvePathForCreation
// gives one for Windows-style text).
#include <string>
#include <string_view>

namespace platform {

// The system's text for an error number ("No space left on device").
std::string SystemErrorText(int error);

// Where ReplaceFileContents writes a replacement of path before renaming it over path.
std::wstring PartialPathOf(std::wstring_view path);

// Writes bytes as the new content of path (created when missing; its folder must exist), through
// PartialPathOf(path), keeping the old file's mode and writing through a link to the link's
// target. A ".partial" left by an earlier write that was killed is replaced. false with the
// system's reason in reason (may be null): the previous file is then unchanged, no ".partial" left.
bool ReplaceFileContents(std::wstring_view path, std::string_view bytes, std::string* reason);

// For a writer of a large file: starts putting bytes [from, to) of the open file fd on disk without
// waiting, and waits for bytes [done, from), which an earlier call started. The flush of a Commit
// then waits for the last stretch only, however large the file. Best effort: errors are ignored
// (the Commit's flush reports them).
void WriteBackBehind(int fd, long long done, long long from, long long to);

// The temporary name AtomicFile writes for finalPath.
std::string AtomicTempPath(const std::string& finalPath);

class AtomicFile {
public:
    explicit AtomicFile(std::string finalPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& FinalPath() const { return finalPath; }
    const std::string& TempPath() const { return tempPath; }
    // Flushes the written temporary file to disk, renames it to the final name and flushes the
    // folder. False (errno says why) when any step fails; the temporary file is then deleted.
    bool Commit();

private:
    std::string finalPath, tempPath;
    bool committed = false;
};

}  // namespace platform
