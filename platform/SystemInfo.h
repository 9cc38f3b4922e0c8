#pragma once
// Memory, processor and disk figures of this machine, as the plug-in asks Windows for them.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct MemoryStatus {
    uint64_t availablePhysical = 0;  // bytes (MemAvailable)
    uint64_t totalPhysical = 0;      // bytes (MemTotal)
};

// The kernel's figures (a reading at most 10 ms old), unless a test has set its own with
// SetMemoryStatusOverride.
MemoryStatus GetMemoryStatus();
void SetMemoryStatusOverride(std::optional<MemoryStatus> status);

// Processors this process may run on (its affinity), at least 1.
int ProcessorCount();

// Free bytes for this user on the file system holding path; nullopt when it cannot be read.
std::optional<uint64_t> FreeDiskBytes(const std::wstring& path);

}  // namespace platform
