#include "host/script/Interrupt.h"

namespace mxs {

namespace {
std::function<void()>& Poll() {
    static std::function<void()> poll;
    return poll;
}
// Steps between two polls: a poll may look at the window system.
constexpr unsigned kStepsPerPoll = 4096;
unsigned steps = 0;
}  // namespace

void SetInterruptPoll(std::function<void()> poll) {
    Poll() = std::move(poll);
}

void PollInterrupt() {
    if (++steps % kStepsPerPoll == 0 && Poll()) Poll()();
}

}  // namespace mxs
