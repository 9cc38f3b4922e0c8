#pragma once
// Reading the changes of one directory (CreateFileW with FILE_LIST_DIRECTORY, then
// ReadDirectoryChangesW with a completion routine). The directories of one reading thread share a
// DirectoryChangePort, one inotify instance with a watch per directory: instances are few per user
// (fs.inotify.max_user_instances, often 128), and closing one costs the kernel a grace period.
//
// A read fills the caller's buffer with records laid out as FILE_NOTIFY_INFORMATION and then runs
// its completion inside an alertable wait of the thread that owns the port's ApcQueue. Open, Read,
// Close and WritesOf belong to that thread as well.
//
// Reports come when a file is complete, never while a writer is busy with it. A file that is
// opened, written (in any number of writes) and closed gives two modification records, its first
// write and its close, both at the close and in the same read; a file written but not yet closed
// gives nothing. A file created gives one added record at its writer's close (a link at once).
// Closing a file that was not written (touch) gives nothing; a writer that had the file open
// before the directory was opened is taken to have written, its close gives the two records. A rename inside the directory gives
// the old name, then the new name; a file moved out reads as removed, one moved in as added.
//
// The directory is its path, not the folder that was there when it was opened. A folder that
// leaves the path (removed, renamed, unmounted) reads as each of its files removed; the path is
// then awaited (its nearest existing parent folder is watched for the next folder of the path
// being made or moved in), and a folder that comes there reads as each of its files added.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/AlertableWait.h"

namespace platform {

// Action codes of the records (FILE_ACTION_*).
inline constexpr uint32_t kFileActionAdded = 1;
inline constexpr uint32_t kFileActionRemoved = 2;
inline constexpr uint32_t kFileActionModified = 3;
inline constexpr uint32_t kFileActionRenamedOldName = 4;
inline constexpr uint32_t kFileActionRenamedNewName = 5;

// Filter bits of a read (FILE_NOTIFY_CHANGE_*). Creation times have no counterpart here: that bit
// is accepted and reports nothing.
inline constexpr uint32_t kFileNotifyChangeFileName = 0x1;
inline constexpr uint32_t kFileNotifyChangeLastWrite = 0x10;
inline constexpr uint32_t kFileNotifyChangeCreation = 0x40;

// Error codes a completion reports.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorOperationAborted = 995;

// The head of one record; fileNameLength bytes of UTF-16 name follow, not terminated. Records
// start 4-byte aligned; nextEntryOffset is 0 on the last one.
struct FileNotifyInformation {
    uint32_t nextEntryOffset;
    uint32_t action;
    uint32_t fileNameLength;
};
static_assert(sizeof(FileNotifyInformation) == 12);

// What the reports so far say about the writes of one file of a directory, and the file's state
// when asked (read before the reports, so a writer's open shows in them or its writes in it).
struct FileWrites {
    // A write began since the file's last reported change and the writer has not closed it yet.
    bool underWay = false;
    // Some program opened the file since its last reported change and has it open still. It may be
    // a writer: an open is known at once, a write only later. When the file was found open and
    // closes without a write, a modification is reported, so that whoever asked reads it again.
    bool opened = false;
    // Counts the file's reports and the writes begun.
    uint64_t serial = 0;
    // Device, inode, size, modification and change times (nanoseconds); zero for no file.
    struct Stamp {
        uint64_t device = 0, inode = 0;
        int64_t size = 0, modified = 0, changed = 0;
        bool operator==(const Stamp&) const = default;
    } stamp;

    bool Settled() const { return !underWay && !opened; }
    bool operator==(const FileWrites&) const = default;
};

// Whether a read of the file between the two answers saw one complete save: nothing under way or
// open at either, no report or write in between, the file unchanged. False tells that a save
// raced the read; its close is reported (or the open's close, when it did not write).
bool ReadOneSave(const FileWrites& before, const FileWrites& after);

// The inotify instance that the directories of one thread share. Not copyable. It and every
// directory opened on it go before the ApcQueue does.
class DirectoryChangePort {
public:
    explicit DirectoryChangePort(ApcQueue& completions);
    ~DirectoryChangePort();
    DirectoryChangePort(const DirectoryChangePort&) = delete;
    DirectoryChangePort& operator=(const DirectoryChangePort&) = delete;

    struct State;

private:
    friend class DirectoryChanges;
    std::shared_ptr<State> state;
};

// error, then the bytes of records in the buffer. 0 bytes with success means the changes were
// lost (too many, or a record larger than the buffer) or that nothing on the directory's path
// can be watched any more (the user's inotify watches are used up).
using ReadCompletion = std::function<void(uint32_t error, uint32_t bytes)>;

class DirectoryChanges {
public:
    DirectoryChanges() = default;
    // Not open when the directory cannot be opened. directory is path text as Path resolves it.
    static DirectoryChanges Open(const std::wstring& directory, DirectoryChangePort& port);
    ~DirectoryChanges() { Close(); }
    DirectoryChanges(DirectoryChanges&&) noexcept = default;
    DirectoryChanges& operator=(DirectoryChanges&& other) noexcept;

    bool IsOpen() const { return state != nullptr; }
    // Whether directory names the folder this reads (the same folder on disk, however spelled).
    // Spelled as opened, a folder made again on the path is taken on at once.
    bool Reads(const std::wstring& directory) const;

    // Begins one read into buffer, which must stay valid until the completion ran. False when it
    // cannot begin: not open, a read already pending, or a subtree read (inotify offers none).
    bool Read(std::span<std::byte> buffer, bool watchSubtree, uint32_t notifyFilter,
              ReadCompletion completion);

    // Closes the directory (CloseHandle); a pending read completes with kErrorOperationAborted.
    void Close();

    // What the changes reported up to now, the latest included, say about the file name (path
    // text, any case) of this directory. Reads what the system has ready first, which may complete
    // the read in flight.
    FileWrites WritesOf(const std::wstring& name);

    struct State;

private:
    std::shared_ptr<State> state;
};

}  // namespace platform
