/*
 * Replaces a file by writing a neighbour, flushing it and renaming it over the target, so the
 * final name does not show a half-written file. ReplaceFileContents takes all the bytes and does
 * every step itself; AtomicFile hands out a temporary path, which the caller fills before Commit.
 * In both, the flush must precede the rename, and the folder is flushed last without affecting the
 * result. Error numbers are saved before cleanup calls can overwrite them.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Path.h"

namespace platform {

namespace {

// Opens the path anew, since fsync flushes the file's data whichever descriptor wrote it. The
// errno of fsync is kept across close for Commit to report.
bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// The rename itself is durable only once the folder is; a failure there leaves a complete file.
void SyncFolderOf(const std::string& file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
}

bool Failed(std::string* reason, int error) {
    if (reason) *reason = SystemErrorText(error);
    return false;
}

// One write may take only part of the bytes: 4 of 10 leaves 6 for the next round.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so one is supplied for the reason text.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace

std::string SystemErrorText(int error) {
    return std::strerror(error);
}

std::wstring PartialPathOf(std::wstring_view path) {
    return std::wstring(path) + L".partial";
}

bool ReplaceFileContents(std::wstring_view path, std::string_view bytes, std::string* reason) {
    bool existed = false;
    auto target = ResolvePathForCreation(path, &existed);
    if (!target) return Failed(reason, ENOENT);
    struct stat old {};
    bool keepMode = false;
    if (existed) {
        // A link stays a link: its target gets the new content.
        std::error_code ec;
        if (auto real = std::filesystem::canonical(*target, ec); !ec) target = real.string();
        keepMode = ::stat(target->c_str(), &old) == 0;
        if (keepMode && S_ISDIR(old.st_mode)) return Failed(reason, EISDIR);
    }
    const std::string partial = *target + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Failed(reason, errno);
    // The steps stop at the first failure, which leaves its errno for the next line. The mode is
    // set explicitly because the umask narrows the one given to open; the mask drops the file type
    // bits, so 0100644 becomes 0644.
    bool ok = WriteAll(fd, bytes) && (!keepMode || ::fchmod(fd, old.st_mode & 07777) == 0) &&
              ::fsync(fd) == 0;
    int error = errno;
    // Close can report a late write error, but it must not replace the error of an earlier step.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(partial.c_str(), target->c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(partial.c_str());
        return Failed(reason, error);
    }
    SyncFolderOf(*target);
    return true;
}

void WriteBackBehind(int fd, long long done, long long from, long long to) {
    // With done 0, from 8 and to 16, this waits for bytes 0 to 8 and the next call starts 8 to 16.
    // Both tests matter, since a length of zero means up to the end of the file.
    if (from > done)
        ::sync_file_range(
            fd, done, from - done,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    if (to > from) ::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
}

std::string AtomicTempPath(const std::string& finalPath) {
    // "/a/b.bin" gives "/a/.b.bin.tmp", and a bare "b.bin" gives ".b.bin.tmp".
    const size_t slash = finalPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return finalPath.substr(0, nameStart) + "." + finalPath.substr(nameStart) + ".tmp";
}

// tempPath is built from the member finalPath, which must therefore stay declared before it.
AtomicFile::AtomicFile(std::string path)
    : finalPath(std::move(path)), tempPath(AtomicTempPath(finalPath)) {}

AtomicFile::~AtomicFile() {
    // After a commit the temporary name is no longer this object's, and another writer may be
    // using it.
    if (!committed) std::remove(tempPath.c_str());
}

bool AtomicFile::Commit() {
    if (!SyncPath(tempPath, O_RDONLY) || std::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
        const int error = errno;
        std::remove(tempPath.c_str());
        errno = error;
        return false;
    }
    committed = true;
    SyncFolderOf(finalPath);
    return true;
}

}  // namespace platform
