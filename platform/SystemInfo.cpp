/*
 * Reads memory, processor and disk figures from Linux system calls and /proc/meminfo.
 * GetMemoryStatus looks for an override first, then for a recent reading, and only then asks the
 * kernel. The override and the cached reading each have their own mutex, and the first is released
 * before the second is taken.
 */
#include "platform/SystemInfo.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <mutex>
#include <string_view>

#include "platform/Text.h"

namespace platform {
namespace {

// Guards memoryOverride only.
std::mutex overrideMutex;
std::optional<MemoryStatus> memoryOverride;

// Asked at every cache decision, while the kernel takes tens of microseconds to tell: a reading
// serves for a few milliseconds, in which the figure moves little.
constexpr auto kReadingLife = std::chrono::milliseconds(10);
// Guards readAt and lastReading, which must change together.
std::mutex readingMutex;
std::chrono::steady_clock::time_point readAt;
std::optional<MemoryStatus> lastReading;

}  // namespace

MemoryStatus GetMemoryStatus() {
    {
        std::lock_guard lock(overrideMutex);
        if (memoryOverride) return *memoryOverride;
    }
    // Held while the file is read, so threads that arrive meanwhile wait and then share the new
    // reading.
    std::lock_guard lock(readingMutex);
    const auto now = std::chrono::steady_clock::now();
    if (lastReading && now - readAt < kReadingLife) return *lastReading;
    MemoryStatus status;
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    // The zeros returned here are not stored, so the next call tries to open the file again.
    if (fd < 0) return status;
    char text[8192];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    const std::string_view info(text, n > 0 ? size_t(n) : 0);
    // Gives the number after key, or 0 when the key or its digits are missing. For "MemTotal:
    // 16384 kB" it skips the spaces, from_chars stops after 16384, and the caller's factor of 1024
    // makes 16777216 bytes.
    auto kibibytes = [&info](std::string_view key) -> uint64_t {
        const size_t at = info.find(key);
        if (at == std::string_view::npos) return 0;
        size_t from = at + key.size();
        while (from < info.size() && info[from] == ' ') ++from;
        uint64_t value = 0;
        std::from_chars(info.data() + from, info.data() + info.size(), value);
        return value;
    };
    status.totalPhysical = kibibytes("MemTotal:") * 1024;
    status.availablePhysical = kibibytes("MemAvailable:") * 1024;
    readAt = now;
    lastReading = status;
    return status;
}

void SetMemoryStatusOverride(std::optional<MemoryStatus> status) {
    std::lock_guard lock(overrideMutex);
    memoryOverride = status;
}

int ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails, among other cases, when the kernel's processor mask is larger than cpu_set_t; one
    // processor is then reported.
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

std::optional<uint64_t> FreeDiskBytes(const std::wstring& path) {
    struct statvfs info {};
    if (statvfs(WideToUtf8(path).c_str(), &info) != 0) return std::nullopt;
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks of
    // 4096 give 4096000 bytes. The cast makes the product 64 bits wide.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace platform
