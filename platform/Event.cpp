/*
 * Keeps the signalled state in an eventfd counter: Set makes it non-zero, and TryTake reads it
 * back to zero for auto-reset but only polls it for manual-reset.
 */
#include "platform/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

Event::Event(Kind kind, bool initiallySignalled)
    : kind(kind), descriptor(eventfd(initiallySignalled ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Event::~Event() {
    if (descriptor >= 0) close(descriptor);
}

void Event::Set() {
    // The counter only has to be non-zero; a manual-reset event needs no second count.
    if (kind == Kind::ManualReset && TryTake()) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(descriptor, &one, sizeof one);
}

bool Event::Wait(uint32_t timeoutMs) {
    Waitable* self = this;
    return WaitAny({&self, 1}, timeoutMs) == 0;
}

bool Event::TryTake() {
    if (kind == Kind::ManualReset) {
        pollfd fd{descriptor, POLLIN, 0};
        return poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN);
    }
    // Two Sets before a take leave 2 here; one read returns 2 and zeroes the counter, so they
    // release one wait. At zero the non-blocking read fails.
    uint64_t count = 0;
    return read(descriptor, &count, sizeof count) == sizeof count;
}

}  // namespace platform
