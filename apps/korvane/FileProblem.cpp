#include "FileProblem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

namespace {

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

}  // namespace

std::string ReadProblem(const std::string& path) {
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return platform::RegularFileErrorText(errno);
    ::close(fd);
    return {};
}

std::string PrepareOutput(const std::string& path, const std::string& probe) {
    std::error_code ec;
    const std::string folder = FolderOf(path);
    std::filesystem::create_directories(folder, ec);
    if (ec) return platform::SystemErrorText(ec.value());
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return platform::SystemErrorText(EISDIR);
    // The probe may be a leftover of a killed save, which goes.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return platform::SystemErrorText(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::string WriteProblem(const std::string& path, const std::string& probe,
                         unsigned long long bytes, unsigned long long spareBytes) {
    if (std::string problem = PrepareOutput(path, probe); !problem.empty()) return problem;
    struct statvfs volume {};
    if (::statvfs(FolderOf(path).c_str(), &volume) != 0) return platform::SystemErrorText(errno);
    const unsigned long long freeBytes =
        static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize;
    if (freeBytes >= bytes + spareBytes) return {};
    return platform::SystemErrorText(ENOSPC) + " (" + std::to_string(freeBytes >> 20) +
           " MiB free)";
}
