#pragma once
// The memory this process holds, as Windows reports a process's working set.
#include <cstdint>
#include <optional>

namespace platform {

// Resident bytes of this process (the kernel's resident set); nullopt when it cannot be read.
std::optional<uint64_t> ProcessWorkingSetBytes();

}  // namespace platform
