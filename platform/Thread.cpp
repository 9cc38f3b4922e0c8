/*
 * Runs a function on a std::thread and sets a manual-reset event as its last step, which gives the
 * wait a time-out that join lacks. Destruction joins only after that event, so it does not wait
 * for a running body.
 */
#include "platform/Thread.h"

#include <system_error>

namespace platform {

Thread::Thread(std::function<void()> body)
    : ended(std::make_shared<Event>(Event::Kind::ManualReset)) {
    if (!ended->IsValid()) return;
    try {
        // Holds its own reference to the event, since the object may be gone when body returns.
        thread = std::thread([body = std::move(body), ended = ended] {
            body();
            ended->Set();
        });
    } catch (const std::system_error&) {
        // No thread: IsStarted says so.
    }
}

Thread::~Thread() {
    if (!thread.joinable()) return;
    if (ended->Wait(0)) {
        thread.join();
    } else {
        // The body runs on after this object, so whatever it refers to must live long enough.
        // Destroying a joinable std::thread instead would end the process.
        thread.detach();
    }
}

bool Thread::Wait(uint32_t timeoutMs) {
    return !IsStarted() || ended->Wait(timeoutMs);
}

}  // namespace platform
