#include "importers/common/FileSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/Path.h"

namespace importers {
namespace {

constexpr int kEndedEarly = -1;

bool SameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A writer that pauses between its writes leaves states that read whole but are not the file. A
// file written less than this before its read ended must stay as it is this long before its bytes
// count; a writer's pause is far shorter, a reload's budget far longer.
constexpr std::chrono::milliseconds kSettleTime{20};

// Whether the file, in the state now, stays as it is until kSettleTime after its last write.
bool Settles(int fd, const struct stat& now) {
    timespec clock {};
    clock_gettime(CLOCK_REALTIME, &clock);
    const auto age = std::chrono::seconds(clock.tv_sec - now.st_mtim.tv_sec) +
                     std::chrono::nanoseconds(clock.tv_nsec - now.st_mtim.tv_nsec);
    if (age >= kSettleTime) return true;
    std::this_thread::sleep_for(kSettleTime - age);
    struct stat later {};
    return fstat(fd, &later) == 0 && SameState(now, later);
}

}  // namespace

std::string RegularFileProblem(const std::string& onDisk) {
    // A FIFO or a device must not even be opened: opening a FIFO for reading waits for a writer.
    struct stat named {};
    if (stat(onDisk.c_str(), &named) != 0) return "cannot open: " + SystemReason(errno);
    if (S_ISDIR(named.st_mode)) return "a folder, not a file";
    if (!S_ISREG(named.st_mode)) return "not a regular file";
    return {};
}

std::string SystemReason(int code) {
    std::string text = std::strerror(code);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

FileSource::~FileSource() {
    if (fd >= 0) close(fd);
}

bool FileSource::Open(std::wstring_view path) {
    const std::optional<std::string> onDisk = platform::ResolvePath(path);
    if (!onDisk) return error = "cannot open: no such file or directory", false;
    if (std::string problem = RegularFileProblem(*onDisk); !problem.empty()) return error = std::move(problem), false;
    // O_NONBLOCK: should the name become a FIFO after the check, the open does not wait.
    fd = open(onDisk->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return error = "cannot open: " + SystemReason(errno), false;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return error = "not a regular file", false;
    return true;
}

bool FileSource::ReadAt(uint64_t offset, size_t size, char* buffer) const {
    while (size > 0) {
        const ssize_t got = pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        int expected = 0;
        if (got <= 0) return readError.compare_exchange_strong(expected, got < 0 ? errno : kEndedEarly), false;
        buffer += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
    return true;
}

std::string FileSource::Problem() const {
    // A file that grew, shrank or was written while it was read gives no consistent bytes.
    struct stat now {};
    const bool unchanged = fstat(fd, &now) == 0 && SameState(opened, now) && Settles(fd, now);
    const int failed = readError.load();
    if (unchanged && failed > 0) return "cannot read: " + SystemReason(failed);
    if (!unchanged || failed != 0) return kChangedWhileRead;
    return {};
}

std::string ReadConsistently(std::wstring_view path, const std::function<std::string(const FileSource&)>& read,
                             const std::function<void()>& undo) {
    constexpr int kReadAttempts = 3;
    for (int attempt = 0;; ++attempt) {
        std::string reason;
        {
            FileSource file;
            if (!file.Open(path)) return file.Error();
            reason = read(file);
            if (std::string problem = file.Problem(); !problem.empty()) reason = std::move(problem);
        }
        if (reason != kChangedWhileRead || attempt == kReadAttempts - 1) return reason;
        undo();
        std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
    }
}

}  // namespace importers
