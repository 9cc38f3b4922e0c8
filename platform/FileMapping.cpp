#include "platform/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <utility>

#include "platform/Path.h"
#include "platform/RegularFile.h"

namespace platform {
namespace {

thread_local FileError lastError = FileError::None;

// madvise advice of Linux 5.14 and later, named here for older headers.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

bool Fail(FileError error) {
    lastError = error;
    return false;
}

FileError FromErrno(int error) {
    switch (error) {
        case ENOENT:
            return FileError::FileNotFound;
        case ENOTDIR:
            return FileError::PathNotFound;
        case EMFILE:
        case ENFILE:
            return FileError::TooManyOpenFiles;
        case ENAMETOOLONG:
            return FileError::FilenameTooLong;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return FileError::AccessDenied;
        case EBADF:
            return FileError::InvalidHandle;
        case ENOMEM:
            return FileError::NotEnoughMemory;
        case EAGAIN:
            return FileError::SharingViolation;
        case EINVAL:
            return FileError::InvalidParameter;
        case EFBIG:
            return FileError::FileTooLarge;
        case ENOSPC:
        case EDQUOT:
            return FileError::DiskFull;
        default:
            return FileError::GeneralFailure;
    }
}

// The on-disk path for an open; a file that is still to be created is placed in its resolved
// folder.
std::optional<std::string> NativePath(std::wstring_view path, FileCreation creation) {
    bool existed = false;
    auto native = ResolvePathForCreation(path, &existed);
    if (!native) {
        Fail(FileError::PathNotFound);
        return std::nullopt;
    }
    if (!existed && creation == FileCreation::OpenExisting) {
        Fail(FileError::FileNotFound);
        return std::nullopt;
    }
    return native;
}

// Read opens share a lock, a write open holds it alone: the Windows rules for opens that all share
// for reading. The locks belong to the open file, so the mapping's duplicate keeps them.
bool LockForSharing(int fd, FileAccess access) {
    struct flock lock {};
    lock.l_type = access == FileAccess::ReadWrite ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    // A file system without locks offers no sharing rules; the open still succeeds.
    return errno != EAGAIN && errno != EACCES;
}

}  // namespace

FileError LastFileError() {
    return lastError;
}

std::wstring FileErrorText(FileError error) {
    switch (error) {
        case FileError::None:
            return L"";
        case FileError::FileNotFound:
            return L"The system cannot find the file specified.";
        case FileError::PathNotFound:
            return L"The system cannot find the path specified.";
        case FileError::TooManyOpenFiles:
            return L"The system cannot open the file: too many open files.";
        case FileError::AccessDenied:
            return L"Access is denied.";
        case FileError::InvalidHandle:
            return L"The handle is invalid.";
        case FileError::NotEnoughMemory:
            return L"Not enough memory resources are available to process this command.";
        case FileError::GeneralFailure:
            return L"A device attached to the system is not functioning.";
        case FileError::SharingViolation:
            return L"The process cannot access the file because it is being used by another "
                   L"process.";
        case FileError::InvalidParameter:
            return L"The parameter is incorrect.";
        case FileError::DiskFull:
            return L"There is not enough space on the disk.";
        case FileError::NegativeSeek:
            return L"An attempt was made to move the file pointer before the beginning of the "
                   L"file.";
        case FileError::FilenameTooLong:
            return L"The filename or extension is too long.";
        case FileError::FileTooLarge:
            return L"The file size exceeds the limit allowed and cannot be saved.";
        case FileError::FileInvalid:
            return L"The volume for a file has been externally altered so that the opened "
                   L"file is no longer valid.";
        case FileError::MappedAlignment:
            return L"The base address or the file offset specified does not have the "
                   L"proper alignment.";
    }
    return L"";
}

uint32_t AllocationGranularity() {
    return 65536;
}

// ---- File

File::~File() {
    Close();
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), access_(other.access_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        access_ = other.access_;
    }
    return *this;
}

File File::Open(std::wstring_view path, FileAccess access, FileCreation creation) {
    File file;
    const auto native = NativePath(path, creation);
    if (!native) return file;
    int flags = access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY;
    if (creation == FileCreation::OpenAlways) flags |= O_CREAT;
    // A write open never goes through a final link: writers write temporary files of their own,
    // and a link swapped in at such a name must not send the bytes elsewhere.
    const int fd = OpenRegularFile(*native, flags, 0666, access == FileAccess::ReadWrite);
    if (fd < 0) {
        Fail(errno == kNotRegularFile ? FileError::AccessDenied : FromErrno(errno));
        return file;
    }
    if (!LockForSharing(fd, access)) {
        close(fd);
        Fail(FileError::SharingViolation);
        return file;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    file.fd_ = fd;
    file.access_ = access;
    return file;
}

void File::Close() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
}

std::optional<int64_t> File::Size() const {
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
        Fail(FromErrno(errno));
        return std::nullopt;
    }
    return info.st_size;
}

bool File::SetPointer(int64_t offset) {
    if (!IsOpen()) return Fail(FileError::InvalidHandle);
    if (offset < 0) return Fail(FileError::NegativeSeek);
    if (lseek(fd_, offset, SEEK_SET) < 0) return Fail(FromErrno(errno));
    return true;
}

bool File::SetEndOfFile() {
    if (!IsOpen()) return Fail(FileError::InvalidHandle);
    if (access_ != FileAccess::ReadWrite) return Fail(FileError::AccessDenied);
    const off_t end = lseek(fd_, 0, SEEK_CUR);
    const auto size = Size();
    if (end < 0 || !size) return Fail(FromErrno(errno));
    if (end > *size) {
        const int error = posix_fallocate(fd_, *size, end - *size);
        if (error == 0) return true;
        if (error != EOPNOTSUPP && error != EINVAL) return Fail(FromErrno(error));
    }
    if (ftruncate(fd_, end) != 0) return Fail(FromErrno(errno));
    return true;
}

// ---- FileMapping

FileMapping::~FileMapping() {
    Close();
}

FileMapping::FileMapping(FileMapping&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), protection_(other.protection_) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        protection_ = other.protection_;
    }
    return *this;
}

FileMapping FileMapping::Create(const File& file, PageProtection protection) {
    FileMapping mapping;
    if (!file.IsOpen()) {
        Fail(FileError::InvalidHandle);
        return mapping;
    }
    if (protection == PageProtection::ReadWrite && file.access_ != FileAccess::ReadWrite) {
        Fail(FileError::AccessDenied);
        return mapping;
    }
    const auto size = file.Size();
    if (!size) return mapping;
    if (*size == 0) {
        Fail(FileError::FileInvalid);
        return mapping;
    }
    const int fd = fcntl(file.fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        Fail(FromErrno(errno));
        return mapping;
    }
    mapping.fd_ = fd;
    mapping.size_ = *size;
    mapping.protection_ = protection;
    return mapping;
}

void FileMapping::Close() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
    size_ = 0;
}

// ---- MappedView

MappedView::~MappedView() {
    Unmap();
}

MappedView::MappedView(MappedView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      copied_(std::exchange(other.copied_, false)) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    if (this != &other) {
        Unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        copied_ = std::exchange(other.copied_, false);
    }
    return *this;
}

// A read view holds a copy of its bytes, read when it is mapped: another process may cut the file
// while it is read, and a shared mapping of the lost pages would end the program with SIGBUS at
// the first byte touched. A file already shorter than the view gives FileInvalid instead.
MappedView MappedView::CopyView(int fd, int64_t offset, uint32_t size) {
    MappedView view;
    // From the heap, not a fresh mapping: a window of the same size is freed just before the next
    // is made, so its memory is reused without a page fault per page.
    std::unique_ptr<std::byte[]> bytes(new (std::nothrow) std::byte[size]);
    if (!bytes) {
        Fail(FileError::NotEnoughMemory);
        return view;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, bytes.get() + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            Fail(got < 0 ? FromErrno(errno) : FileError::FileInvalid);
            return view;
        }
        done += static_cast<size_t>(got);
    }
    view.data_ = bytes.release();
    view.size_ = size;
    view.copied_ = true;
    return view;
}

MappedView MappedView::Map(const FileMapping& mapping, ViewAccess access, int64_t offset,
                           uint32_t size) {
    MappedView view;
    if (!mapping.IsValid()) {
        Fail(FileError::InvalidHandle);
        return view;
    }
    if (offset < 0 || offset % AllocationGranularity() != 0) {
        Fail(FileError::MappedAlignment);
        return view;
    }
    if (size == 0) {
        Fail(FileError::InvalidParameter);
        return view;
    }
    // Beyond the mapping the pages have no file behind them; Windows refuses such a view.
    if (offset + size > mapping.size_ ||
        (access == ViewAccess::All && mapping.protection_ != PageProtection::ReadWrite)) {
        Fail(FileError::AccessDenied);
        return view;
    }
    if (access == ViewAccess::Read) return CopyView(mapping.fd_, offset, size);
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, mapping.fd_, offset);
    if (data == MAP_FAILED) {
        Fail(FromErrno(errno));
        return view;
    }
    // A view is used whole, so its pages are made present (and writable) in one call rather than
    // by a fault per page; kernels without the advice fault as before.
    madvise(data, size, kPopulateWrite);
    view.data_ = static_cast<std::byte*>(data);
    view.size_ = size;
    return view;
}

void MappedView::Unmap() {
    if (copied_) delete[] std::exchange(data_, nullptr);
    if (data_) munmap(std::exchange(data_, nullptr), size_);
    size_ = 0;
    copied_ = false;
}

}  // namespace platform
