#pragma once
// Files and file mappings as Windows offers them, on POSIX calls: a file opened or created with the
// sharing the plug-in asks for, its size and end of file, a mapping of the whole file and views of
// it that start at multiples of the allocation granularity. A failed call returns an empty object
// or false and leaves its reason in LastFileError.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reasons of failed file calls, numbered as Windows numbers them.
enum class FileError : uint32_t {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,  // the process's (ulimit -n) or the system's limit of open files
    AccessDenied = 5,
    InvalidHandle = 6,
    NotEnoughMemory = 8,
    GeneralFailure = 31,
    SharingViolation = 32,
    InvalidParameter = 87,
    DiskFull = 112,
    NegativeSeek = 131,
    FilenameTooLong = 206,
    FileTooLarge = 223,  // past the process's file-size limit (ulimit -f)
    FileInvalid = 1006,      // a mapping of an empty file
    MappedAlignment = 1132,  // a view that does not start at a multiple of the granularity
};

// The reason of this thread's last failed file call; calls that succeed leave it as it is.
FileError LastFileError();
// The system's message for a reason; empty for None.
std::wstring FileErrorText(FileError error);

// Views start at multiples of this many bytes (a multiple of the page size), as on Windows.
uint32_t AllocationGranularity();

enum class FileAccess { Read, ReadWrite };
enum class FileCreation { OpenExisting, OpenAlways };  // OpenAlways creates a missing file

// An open file. Every open shares the file for reading only: while a handle with write access is
// open no other open succeeds, and while any handle is open no open for writing succeeds
// (SharingViolation). Files are opened with a hint that they are read front to back.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // The path is Windows-style text (platform/Path.h); a folder, FIFO or device is refused with
    // AccessDenied, without waiting on it. ReadWrite never opens through a final symbolic link.
    static File Open(std::wstring_view path, FileAccess access, FileCreation creation);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    std::optional<int64_t> Size() const;
    // Moves the file pointer to offset bytes from the start.
    bool SetPointer(int64_t offset);
    // Makes the file end at the file pointer; space for a longer file is reserved on disk at once,
    // so that a full disk fails here (DiskFull) and not when the mapped bytes are written.
    bool SetEndOfFile();

private:
    friend class FileMapping;
    int fd_ = -1;
    FileAccess access_ = FileAccess::Read;
};

enum class PageProtection { ReadOnly, ReadWrite };

// A mapping of a whole file, as long as the file was when the mapping was created. It keeps the
// file open by itself, so the File may be closed first. An empty file cannot be mapped
// (FileInvalid).
class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;

    // ReadWrite needs a file opened with write access.
    static FileMapping Create(const File& file, PageProtection protection);
    bool IsValid() const { return fd_ >= 0; }
    void Close();
    int64_t Size() const { return size_; }

private:
    friend class MappedView;
    int fd_ = -1;
    int64_t size_ = 0;
    PageProtection protection_ = PageProtection::ReadOnly;
};

enum class ViewAccess { Read, All };  // All needs a ReadWrite mapping

// A window of a mapping, mapped into memory until Unmap or destruction. A view with All access
// shares the file's pages: its bytes stay valid while the file is not cut below the end of the
// view. A Read view is a copy of the file's bytes when it was mapped, so a file cut or rewritten
// by another process meanwhile never faults; mapping it fails (FileInvalid) when the file no
// longer reaches the end of the view.
class MappedView {
public:
    MappedView() = default;
    ~MappedView();
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    MappedView(MappedView&& other) noexcept;
    MappedView& operator=(MappedView&& other) noexcept;

    // offset must be a multiple of AllocationGranularity() and [offset, offset + size) must lie in
    // the mapping (AccessDenied otherwise); size must not be 0.
    static MappedView Map(const FileMapping& mapping, ViewAccess access, int64_t offset,
                          uint32_t size);
    bool IsMapped() const { return data_ != nullptr; }
    void Unmap();
    std::byte* Data() const { return data_; }
    uint32_t Size() const { return size_; }

private:
    static MappedView CopyView(int fd, int64_t offset, uint32_t size);

    std::byte* data_ = nullptr;
    uint32_t size_ = 0;
    bool copied_ = false;  // a Read view's copy, on the heap
};

}  // namespace platform
