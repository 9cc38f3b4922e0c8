#pragma once
// A thread whose end can be waited for with a time-out, as a Windows thread handle allows.
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Event.h"

namespace platform {

class Thread {
public:
    // Starts body on a new thread; IsStarted is false when the system refused one.
    explicit Thread(std::function<void()> body);
    // Joins a thread that has ended; one still running is let go, as closing its handle does.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool IsStarted() const { return thread.joinable(); }
    // True when the thread has ended within timeoutMs (WaitForSingleObject on the handle).
    bool Wait(uint32_t timeoutMs);

private:
    // Shared with the thread, which may outlive this object.
    std::shared_ptr<Event> ended;
    std::thread thread;
};

}  // namespace platform
