/*
 * Counts in two places: an atomic count that enforces the maximum, and an eventfd that waiters
 * sleep on. Release raises count before it writes to the descriptor, and TryTake reads the
 * descriptor before it lowers count, so count is at no moment below what the descriptor holds.
 * Wait is a WaitAny over this one object.
 */
#include "platform/Semaphore.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cassert>

namespace platform {

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : maximum(maximumCount),
      count(initialCount),
      descriptor(eventfd(static_cast<unsigned>(initialCount),
                         EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE)) {}

Semaphore::~Semaphore() {
    if (descriptor >= 0) close(descriptor);
}

SemaphoreRelease Semaphore::Release(int32_t add) {
    constexpr uint32_t kErrorInvalidHandle = 6;
    assert(add > 0);
    if (descriptor < 0) return {kErrorInvalidHandle, "invalid handle"};
    int32_t current = count.load();
    do {
        // Compared by subtraction because current + add could overflow. With a maximum of 5 and
        // add 2, a count of 3 passes and 4 is refused. A failed exchange reloads current, so the
        // limit is tested again.
        if (current > maximum - add) return {kErrorTooManyPosts, kTooManyPostsText};
    } while (!count.compare_exchange_weak(current, current + add));
    const uint64_t value = static_cast<uint64_t>(add);
    [[maybe_unused]] ssize_t written = write(descriptor, &value, sizeof value);
    return {};
}

bool Semaphore::Wait(uint32_t timeoutMs) {
    Waitable* self = this;
    return WaitAny({&self, 1}, timeoutMs) == 0;
}

bool Semaphore::TryTake() {
    uint64_t one = 0;
    // With EFD_SEMAPHORE a read takes exactly one count, and with EFD_NONBLOCK it fails at once
    // when there is none.
    if (read(descriptor, &one, sizeof one) != sizeof one) return false;
    count.fetch_sub(1);
    return true;
}

}  // namespace platform
