/*
 * Opens files by name without blocking on a FIFO, and reads them up to a limit. Both public open
 * functions go through Open, which opens first and then checks the type on the descriptor, so the
 * file checked is the file handed back. The caller owns that descriptor and must close it; on
 * failure the reason is in errno, to be read before another call changes it.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

int Open(const std::string& path, int flags, mode_t mode, bool noFollow, bool allowCharDevice) {
    int fd;
    do {
        // O_NONBLOCK makes the open of a FIFO return at once, and O_NOCTTY keeps a terminal from
        // becoming the controlling one.
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (noFollow ? O_NOFOLLOW : 0), mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A FIFO opened for writing without a reader fails so; it is no regular file either.
        if (errno == ENXIO) errno = kNotRegularFile;
        return -1;
    }
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode) && !(allowCharDevice && S_ISCHR(info.st_mode)))
        error = kNotRegularFile;
    else if (!(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        // close may change errno, so the reason is stored after it.
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, mode_t mode, bool noFollow) {
    return Open(path, flags, mode, noFollow, false);
}

int OpenOutputFileOrDevice(const std::string& path, int flags, mode_t mode) {
    return Open(path, flags, mode, false, true);
}

std::string RegularFileErrorText(int error) {
    if (error == kNotRegularFile) return "not a regular file";
    return std::strerror(error);
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes, int* error) {
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        if (error) *error = errno;
        return std::nullopt;
    }
    std::string bytes;
    char block[65536];
    while (bytes.size() < maxBytes) {
        // The request shrinks to what is still wanted: with maxBytes 70000, a full first block
        // leaves 4464 bytes to ask for.
        const ssize_t got = ::read(fd, block, std::min(sizeof(block), maxBytes - bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (error) *error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(block, size_t(got));
    }
    ::close(fd);
    return bytes;
}

}  // namespace platform
