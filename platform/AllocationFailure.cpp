/*
 * Keeps the process's largest failed request in one atomic and words it for an out-of-memory
 * message.
 */
#include "platform/AllocationFailure.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<size_t> largestFailure{0};
}  // namespace

void NoteFailedAllocation(size_t bytes) {
    size_t seen = largestFailure.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so a larger value from another thread ends the loop.
    while (bytes > seen && !largestFailure.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
}

size_t LargestFailedAllocation() {
    return largestFailure.load(std::memory_order_relaxed);
}

std::string OutOfMemoryText() {
    const size_t bytes = LargestFailedAllocation();
    if (bytes == 0) return "out of memory";
    constexpr size_t kMB = 1000000;
    // Rounds up: 1000001 bytes give 2 MB.
    return "out of memory (needs about " + std::to_string((bytes + kMB - 1) / kMB) + " MB)";
}

}  // namespace platform
