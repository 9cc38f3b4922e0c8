#include "importers/common/FileBytes.h"

#include <sys/mman.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "platform/AllocationFailure.h"

namespace importers {
namespace {

// Large reads run in blocks on TBB's threads: copying from the page cache is then about as fast
// as faulting in a mapping on the parsing threads was.
constexpr size_t kBlockBytes = size_t(4) << 20;
// Buffers this large are anonymous mappings with huge pages, so filling them faults rarely.
constexpr size_t kHugeBytes = size_t(2) << 20;

char* Allocate(size_t bytes) {
    if (bytes < kHugeBytes) return static_cast<char*>(::operator new(bytes));
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        platform::NoteFailedAllocation(bytes);
        throw std::bad_alloc();
    }
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<char*>(p);
}

constexpr int kReadAttempts = 3;

}  // namespace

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

bool FileBytes::Open(std::wstring_view path, platform::Interrupter* progress, int fromPercent, int toPercent) {
    // A reload often races the next save of the same file: read again a little later before
    // refusing, so the import sees that save once its writer is done.
    for (int attempt = 0;; ++attempt) {
        if (ReadOnce(path, progress, fromPercent, toPercent)) return true;
        if (error != kChangedWhileRead || attempt == kReadAttempts - 1) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
    }
}

bool FileBytes::ReadOnce(std::wstring_view path, platform::Interrupter* progress, int fromPercent, int toPercent) {
    Release();
    FileSource file;
    if (!file.Open(path)) return Fail(file.Error());
    const bool read = Read(file, 0, file.Size(), progress, fromPercent, toPercent);
    const std::string problem = file.Problem();
    if (progress && progress->WasInterrupted()) return Fail("cancelled");
    if (!problem.empty()) return Fail(problem);
    if (!read) return Fail("cannot read the file");
    error.clear();
    return true;
}

bool FileBytes::Read(const ByteSource& source, uint64_t from, uint64_t to, platform::Interrupter* progress, int fromPercent,
                     int toPercent) {
    Release();
    const size_t bytes = static_cast<size_t>(to - from);
    if (bytes == 0) return true;
    data = Allocate(bytes);
    size = bytes;  // so that Release frees it as allocated
    const size_t blocks = (bytes + kBlockBytes - 1) / kBlockBytes;
    std::atomic<size_t> finished{0};
    std::atomic<bool> failed{false};
    const auto readBlock = [&](size_t b) {
        if (progress && progress->WasInterrupted()) return;
        const size_t start = b * kBlockBytes, stop = std::min(bytes, start + kBlockBytes);
        if (!source.ReadAt(from + start, stop - start, data + start)) failed = true;
        const size_t done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
        if (progress) progress->Progress(fromPercent + static_cast<int>((toPercent - fromPercent) * done / blocks), 100);
    };
    if (blocks == 1) {
        readBlock(0);
    } else {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, blocks, 1), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t b = r.begin(); b != r.end() && !failed.load(std::memory_order_relaxed); ++b) readBlock(b);
        });
    }
    return !failed && !(progress && progress->WasInterrupted());
}

}  // namespace importers
