/*
 * Reports memory, processor and disk figures from the system. GetMemoryStatus prefers the
 * override, then a recent reading, and otherwise calls ReadMemoryStatus, which lowers the
 * machine's figures to the tightest job limits. The override and the last reading have a mutex
 * each, and the two are never held together.
 */
#include "platform/SystemInfo.h"

#include <sched.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "platform/Text.h"

namespace platform {
namespace {

std::mutex overrideMutex;
std::optional<MemoryStatus> memoryOverride;

// Asked at every cache decision, while the kernel takes tens of microseconds to tell: a reading
// serves for a few milliseconds, in which the figure moves little.
constexpr auto kReadingLife = std::chrono::milliseconds(10);
std::mutex readingMutex;
std::chrono::steady_clock::time_point readAt;
std::optional<MemoryStatus> lastReading;

}  // namespace

MemoryStatus GetMemoryStatus() {
    {
        std::lock_guard lock(overrideMutex);
        if (memoryOverride) return *memoryOverride;
    }
    // Held during the reading too, so threads that arrive together share one reading instead of
    // each making their own.
    std::lock_guard lock(readingMutex);
    const auto now = std::chrono::steady_clock::now();
    if (lastReading && now - readAt < kReadingLife) return *lastReading;
    const MemoryStatus status = ReadMemoryStatus("/");
    readAt = now;
    lastReading = status;
    return status;
}

MemoryStatus ReadMemoryStatus(const std::string& root) {
    MemoryStatus status;
    const std::optional<std::string> info =
        ReadKernelFile((root == "/" ? std::string() : root) + "/proc/meminfo");
    if (!info) return status;
    // The file counts in units of 1024 bytes. A missing field gives 0, which no limit below can
    // undercut.
    status.totalPhysical = KernelFileField(*info, "MemTotal:").value_or(0) * 1024;
    status.availablePhysical = KernelFileField(*info, "MemAvailable:").value_or(0) * 1024;
    for (const MemoryLimit& limit : ReadJobMemoryLimits(root)) {
        // The two figures are lowered separately and may name different limits; on a tie the
        // earlier source stays.
        if (limit.available < status.availablePhysical) {
            status.availablePhysical = limit.available;
            status.availableFrom = limit.source;
        }
        if (limit.limit < status.totalPhysical) {
            status.totalPhysical = limit.limit;
            status.totalFrom = limit.source;
        }
    }
    return status;
}

void SetMemoryStatusOverride(std::optional<MemoryStatus> status) {
    std::lock_guard lock(overrideMutex);
    memoryOverride = status;
}

int ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // This fails when the kernel's processor mask does not fit in cpu_set_t; the answer is then 1.
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

std::optional<uint64_t> FreeDiskBytes(const std::wstring& path) {
    struct statvfs info {};
    if (statvfs(WideToUtf8(path).c_str(), &info) != 0) return std::nullopt;
    // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize, not
    // f_bsize.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace platform
