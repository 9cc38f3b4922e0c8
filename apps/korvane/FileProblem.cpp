#include "FileProblem.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

namespace {

std::string FolderOf(const std::string& path) {
    // A bare file name has no parent path; "." stands for the current folder, since an empty path
    // would fail in the calls that take it.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// A size for a message: bytes below a mebibyte, MiB above.
std::string SizeText(unsigned long long bytes) {
    return bytes < (1ull << 20) ? std::to_string(bytes) + " bytes" : std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

std::string ReadProblem(const std::string& path) {
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return platform::RegularFileErrorText(errno);
    ::close(fd);
    return {};
}

std::string OutputNameProblem(const std::string& path) {
    if (std::filesystem::path(path).filename().empty()) return "no file name (it ends in a folder)";
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return platform::SystemErrorText(EISDIR);
    // A device or FIFO there ("/dev/null") would be replaced by a file.
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return platform::RegularFileErrorText(platform::kNotRegularFile);
    if (std::filesystem::path(path).filename().string().size() > NAME_MAX)
        return platform::SystemErrorText(ENAMETOOLONG);
    return {};
}

std::string PrepareOutput(const std::string& path) {
    if (std::string problem = OutputNameProblem(path); !problem.empty()) return problem;
    std::error_code ec;
    const std::string folder = FolderOf(path);
    std::filesystem::create_directories(folder, ec);
    if (ec) return platform::SystemErrorText(ec.value());
    // The probe is a temporary file of its own, made new and removed: nothing that exists is
    // opened, truncated or followed. It is named apart from the output's own temporary files, so
    // nobody watching the folder takes it for the start of the output's write; its name is cut to
    // leave room for ".probe". A probe a killed run left goes first.
    constexpr std::string_view kProbe = ".probe";
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string probePath = path.substr(0, path.size() - name.size()) +
                                  name.substr(0, NAME_MAX - kProbe.size()) + std::string(kProbe);
    platform::RemoveStaleTemporaries(probePath);
    const platform::AtomicFile probe(probePath);
    return probe.IsOpen() ? std::string() : platform::SystemErrorText(probe.Error());
}

std::string WriteProblem(const std::string& path, unsigned long long bytes, unsigned long long spareBytes) {
    if (std::string problem = PrepareOutput(path); !problem.empty()) return problem;
    rlimit fileSize {};
    if (::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != RLIM_INFINITY && bytes > fileSize.rlim_cur)
        return platform::SystemErrorText(EFBIG) + ": the file-size limit (ulimit -f) is " + SizeText(fileSize.rlim_cur) +
               ", and the file takes about " + SizeText(bytes);
    struct statvfs volume {};
    if (::statvfs(FolderOf(path).c_str(), &volume) != 0) return platform::SystemErrorText(errno);
    const unsigned long long freeBytes =
        static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize;
    if (freeBytes >= bytes + spareBytes) return {};
    return platform::SystemErrorText(ENOSPC) + ": " + std::to_string(freeBytes >> 20) + " MiB free, and a save keeps " +
           SizeText(spareBytes) + " spare beside the file's " + SizeText(bytes);
}
