/*
 * Holds one poll for the program, made on first use; with none installed, PollInterrupt does
 * nothing.
 */
#include "host/script/Interrupt.h"

namespace mxs {

namespace {
std::function<void()>& Poll() {
    static std::function<void()> poll;
    return poll;
}
}  // namespace

void SetInterruptPoll(std::function<void()> poll) {
    Poll() = std::move(poll);
}

void PollInterrupt() {
    if (Poll()) Poll()();
}

}  // namespace mxs
