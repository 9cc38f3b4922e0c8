/*
 * Multiplies the resident page count, the second number of /proc/self/statm, by the page size to
 * get bytes; if either cannot be had, the result is nullopt.
 */
#include "platform/ProcessMemory.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

std::optional<uint64_t> ProcessWorkingSetBytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return std::nullopt;
    unsigned long long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
    std::fclose(statm);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (!read || page <= 0) return std::nullopt;
    return resident * static_cast<uint64_t>(page);
}

}  // namespace platform
