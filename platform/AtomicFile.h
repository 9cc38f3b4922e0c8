#pragma once
// A file that appears under its final name only when it is complete. AtomicFile creates a new
// temporary file beside the final one (same folder, so the rename never crosses a file system):
// created exclusively, never through a link, under a name no other run uses, which carries this
// run's process id and host ("." + stem + "." + pid + "." + host + "." + n + ".tmp", the stem
// being the final name, or its start and a hash when the whole would pass the 255 bytes a name
// may have). The caller writes it (through Descriptor, OpenStream or its name), then Commit
// flushes it to disk and renames it over the final name. Without a commit the temporary file is deleted. Two runs on one
// output therefore never share a temporary file: the final file is whole, from one of them.
// Paths are on-disk UTF-8 paths (ResolvePathForCreation gives one for Windows-style text).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system's text for an error number ("No space left on device").
std::string SystemErrorText(int error);

// Writes bytes as the new content of path (created when missing; its folder must exist) through
// an AtomicFile, keeping the old file's mode and writing through a link to the link's target.
// false with the system's reason in reason (may be null): the previous file is then unchanged
// and no temporary file is left.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* reason);
bool ReplaceFileContents(std::wstring_view path, std::string_view bytes,
                         std::string* reason);  // Windows-style path text

// For a writer of a large file: starts putting bytes [from, to) of the open file fd on disk without
// waiting, and waits for bytes [done, from), which an earlier call started. The flush of a Commit
// then waits for the last stretch only, however large the file. Best effort: errors are ignored
// (the Commit's flush reports them).
void WriteBackBehind(int fd, long long done, long long from, long long to);

// The part of the temporary names for finalName (a file name without folder) that stands for it:
// finalName itself, or, when a temporary name would grow too long, its start, "~" and a hash of it.
std::string AtomicTempStem(std::string_view finalName);

// Whether name (a file name without folder) is a temporary file AtomicFile makes for finalName.
bool IsAtomicTempName(std::string_view name, std::string_view finalName);

// Removes what killed runs left beside finalPath: its AtomicFile temporary files whose owner, a
// process of this host, no longer runs. A file of a live run, of another host or of any other
// kind stays; a link of the pattern is removed as a name, its target untouched.
void RemoveStaleTemporaries(const std::string& finalPath);
void RemoveStaleTemporaries(std::wstring_view finalPath);  // Windows-style path text
// The same in one pass over folder for every one of finalNames (a writer of many files in one
// folder, whose per-file passes would read the folder once a file).
void RemoveStaleTemporariesIn(const std::string& folder,
                              const std::vector<std::string>& finalNames);

class AtomicFile {
public:
    // Creates the temporary file for finalPath; IsOpen() is false when that fails (Error() says
    // why: the folder is missing, not writable, full, the final name longer than 255 bytes, a
    // folder, or a device or FIFO, kNotRegularFile, that no file of ours replaces).
    explicit AtomicFile(std::string finalPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool IsOpen() const { return fd >= 0; }
    int Error() const { return error; }
    const std::string& FinalPath() const { return finalPath; }
    const std::string& TempPath() const { return tempPath; }
    // The temporary file open for writing; it stays AtomicFile's to close.
    int Descriptor() const { return fd; }
    // A stream on a duplicate of the descriptor for the caller to write and fclose before the
    // commit; null (errno says why) when the file is not open.
    FILE* OpenStream() const;
    // Flushes the written temporary file to disk, renames it to the final name and flushes the
    // folder. False (errno says why) when any step fails, or when the temporary name no longer
    // holds the file this object created; the temporary file is then deleted.
    bool Commit();

private:
    void Discard();

    std::string finalPath, tempPath;
    int fd = -1;
    int error = 0;
    bool committed = false;
};

}  // namespace platform
