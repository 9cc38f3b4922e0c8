#include "importers/common/FileBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "platform/Path.h"

namespace importers {
namespace {

// Large reads run in blocks on TBB's threads: copying from the page cache is then about as fast
// as faulting in a mapping on the parsing threads was.
constexpr size_t kBlockBytes = size_t(4) << 20;
// Buffers this large are anonymous mappings with huge pages, so filling them faults rarely.
constexpr size_t kHugeBytes = size_t(2) << 20;

std::string SystemReason(int code) {
    std::string text = std::strerror(code);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

bool SameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

char* Allocate(size_t bytes) {
    if (bytes < kHugeBytes) return static_cast<char*>(::operator new(bytes));
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<char*>(p);
}

constexpr int kEndedEarly = -1;

// Reads bytes [from, to) at their offsets: 0, kEndedEarly, or the error of the failed read.
int ReadRange(int fd, char* buffer, size_t from, size_t to) {
    while (from < to) {
        const ssize_t got = pread(fd, buffer + from, to - from, static_cast<off_t>(from));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return kEndedEarly;
        from += static_cast<size_t>(got);
    }
    return 0;
}

constexpr const char* kChangedWhileRead = "file changed while it was read";
constexpr int kReadAttempts = 3;

}  // namespace

std::string RegularFileProblem(const std::string& onDisk) {
    // A FIFO or a device must not even be opened: opening a FIFO for reading waits for a writer.
    struct stat named {};
    if (stat(onDisk.c_str(), &named) != 0) return "cannot open: " + SystemReason(errno);
    if (S_ISDIR(named.st_mode)) return "a folder, not a file";
    if (!S_ISREG(named.st_mode)) return "not a regular file";
    return {};
}

void FileBytes::Release() {
    if (!data) return;
    if (size < kHugeBytes)
        ::operator delete(data);
    else
        munmap(data, size);
    data = nullptr;
    size = 0;
}

FileBytes::FileBytes() = default;
FileBytes::~FileBytes() {
    Release();
}

bool FileBytes::Fail(std::string reason) {
    Release();
    error = std::move(reason);
    return false;
}

bool FileBytes::Open(std::wstring_view path, ImportProgress* progress, int fromPercent, int toPercent) {
    // A reload often races the next save of the same file: read again a little later before
    // refusing, so the import sees that save once its writer is done.
    for (int attempt = 0;; ++attempt) {
        if (ReadOnce(path, progress, fromPercent, toPercent)) return true;
        if (error != kChangedWhileRead || attempt == kReadAttempts - 1) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
    }
}

bool FileBytes::ReadOnce(std::wstring_view path, ImportProgress* progress, int fromPercent, int toPercent) {
    Release();
    const std::optional<std::string> onDisk = platform::ResolvePath(path);
    if (!onDisk) return Fail("cannot open: no such file or directory");
    if (std::string problem = RegularFileProblem(*onDisk); !problem.empty())
        return Fail(std::move(problem));
    // O_NONBLOCK: should the name become a FIFO after the check, the open does not wait.
    const int fd = open(onDisk->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail("cannot open: " + SystemReason(errno));
    struct stat before {};
    if (fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
        close(fd);
        return Fail("not a regular file");
    }
    const size_t bytes = static_cast<size_t>(before.st_size);
    std::atomic<int> result{0};
    if (bytes > 0) {
        data = Allocate(bytes);
        size = bytes;  // so that Release frees it as allocated
        char* buffer = data;
        const size_t blocks = (bytes + kBlockBytes - 1) / kBlockBytes;
        std::atomic<size_t> finished{0};
        const auto readBlock = [&](size_t b) {
            if (progress && progress->Cancelled()) return;
            const int r =
                ReadRange(fd, buffer, b * kBlockBytes, std::min(bytes, (b + 1) * kBlockBytes));
            if (r != 0) result = r;
            const size_t done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
            if (progress)
                progress->Report(fromPercent + static_cast<int>((toPercent - fromPercent) * done / blocks));
        };
        if (blocks == 1) {
            readBlock(0);
        } else {
            tbb::parallel_for(
                tbb::blocked_range<size_t>(0, blocks, 1), [&](const tbb::blocked_range<size_t>& r) {
                    for (size_t b = r.begin();
                         b != r.end() && result.load(std::memory_order_relaxed) == 0; ++b)
                        readBlock(b);
                });
        }
    }
    // A file that grew, shrank or was written while it was read gives no consistent bytes.
    struct stat after {};
    const bool unchanged = fstat(fd, &after) == 0 && SameState(before, after);
    close(fd);
    if (progress && progress->Cancelled()) return Fail("cancelled");
    if (unchanged && result > 0) return Fail("cannot read: " + SystemReason(result));
    if (!unchanged || result != 0) return Fail(kChangedWhileRead);
    error.clear();
    return true;
}

}  // namespace importers
