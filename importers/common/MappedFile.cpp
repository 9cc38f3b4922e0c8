/*
 * Maps one file at a time through POSIX calls and owns the mapping until the next Open or the
 * destructor. Open drops the old mapping first, so earlier views from Bytes() end there even when
 * the new file fails. A failed Open leaves no bytes and a reason in error.
 */
#include "importers/common/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Path.h"
#include "platform/Text.h"

namespace importers {

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
    if (data) munmap(const_cast<char*>(data), size);
    data = nullptr;
    size = 0;
}

bool MappedFile::Open(std::wstring_view path) {
    Close();
    const std::optional<std::string> onDisk = platform::ResolvePath(path);
    if (!onDisk) {
        error = "file not found: " + platform::WideToUtf8(path);
        return false;
    }
    const int fd = open(onDisk->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + *onDisk + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // A folder can be opened with O_RDONLY, so the file type is checked here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = "not a regular file: " + *onDisk;
        return false;
    }
    // mmap refuses a length of 0; an empty file keeps the null data set by Close.
    if (info.st_size > 0) {
        void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            close(fd);
            error = "cannot map " + *onDisk + ": " + std::strerror(errno);
            return false;
        }
        data = static_cast<const char*>(mapped);
        size = static_cast<size_t>(info.st_size);
    }
    // The mapping outlives its descriptor.
    close(fd);
    error.clear();
    return true;
}

}  // namespace importers
