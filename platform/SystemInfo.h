#pragma once
// Memory, processor and disk figures of this machine, as the plug-in asks Windows for them.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/JobMemoryLimits.h"

namespace platform {

// What this process may still use and use in all: the smallest of the machine's figures
// (MemAvailable, MemTotal) and the job's limits, each with the limit that gives it.
struct MemoryStatus {
    MemoryStatus(uint64_t available = 0, uint64_t total = 0)
        : availablePhysical(available), totalPhysical(total) {}
    uint64_t availablePhysical = 0;  // bytes
    uint64_t totalPhysical = 0;      // bytes
    MemoryLimitSource availableFrom;
    MemoryLimitSource totalFrom;
};

// The kernel's figures (a reading at most 10 ms old), unless a test has set its own with
// SetMemoryStatusOverride.
MemoryStatus GetMemoryStatus();
// The figures read below root ("/" for this process; see ReadJobMemoryLimits).
MemoryStatus ReadMemoryStatus(const std::string& root);
void SetMemoryStatusOverride(std::optional<MemoryStatus> status);

// Processors this process may run on (its affinity), at least 1.
int ProcessorCount();

// Free bytes for this user on the file system holding path; nullopt when it cannot be read.
std::optional<uint64_t> FreeDiskBytes(const std::wstring& path);

}  // namespace platform
