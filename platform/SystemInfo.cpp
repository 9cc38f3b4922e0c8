#include "platform/SystemInfo.h"

#include <sched.h>
#include <sys/statvfs.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/Text.h"

namespace platform {
namespace {

std::mutex overrideMutex;
std::optional<MemoryStatus> memoryOverride;

}  // namespace

MemoryStatus GetMemoryStatus() {
    {
        std::lock_guard lock(overrideMutex);
        if (memoryOverride) return *memoryOverride;
    }
    MemoryStatus status;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value >> unit) {
        if (key == "MemAvailable:") status.availablePhysical = value * 1024;
        if (key == "MemTotal:") status.totalPhysical = value * 1024;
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
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

std::optional<uint64_t> FreeDiskBytes(const std::wstring& path) {
    struct statvfs info {};
    if (statvfs(WideToUtf8(path).c_str(), &info) != 0) return std::nullopt;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace platform
