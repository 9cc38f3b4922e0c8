#pragma once
// A way for a host whose scripts run on its event thread (the studio) to notice its user while a
// script runs: the evaluator calls the poll the host installs every few thousand steps, and the
// poll asks the interpreter to stop (RequestStop) when the user says so (Esc). Main thread only.
#include <functional>

namespace mxs {

// None removes the poll.
void SetInterruptPoll(std::function<void()> poll);
// Called by the evaluator every few thousand steps.
void PollInterrupt();

}  // namespace mxs
