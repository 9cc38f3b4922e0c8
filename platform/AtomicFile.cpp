#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace platform {

namespace {

bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

}  // namespace

std::string AtomicTempPath(const std::string& finalPath) {
    const size_t slash = finalPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return finalPath.substr(0, nameStart) + "." + finalPath.substr(nameStart) + ".tmp";
}

AtomicFile::AtomicFile(std::string path)
    : finalPath(std::move(path)), tempPath(AtomicTempPath(finalPath)) {}

AtomicFile::~AtomicFile() {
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
    // The rename itself is durable only once the folder is; a failure here leaves a complete file.
    const std::string folder = std::filesystem::path(finalPath).parent_path().string();
    SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace platform
