#pragma once
// The bounded queue between the watcher's reader thread (Push) and its dispatch thread (the rest).
// The semaphore counts the queued notices; a notice that finds it at its maximum is dropped.
#include <cstdint>
#include <list>
#include <string>

#include "platform/CriticalSection.h"
#include "platform/Semaphore.h"
#include "watch/ChangeNotification.h"

namespace korvane {

class ChangeQueue {
public:
    explicit ChangeQueue(int32_t capacity);

    void Push(uint32_t action, const std::wstring& path);
    // The oldest notice; false when there is none, and the semaphore's count is then 0.
    bool Pop(uint32_t& action, std::wstring& path);
    // True once after a notice was dropped; everything queued is discarded then.
    bool Overflowed();

    // Signalled while notices are queued; the dispatch thread waits on it.
    platform::Semaphore& Semaphore() { return semaphore; }

private:
    std::list<ChangeNotification> notices;
    platform::Semaphore semaphore;
    platform::CriticalSection lock;  // guards notices and overflow
    bool overflow = false;
};

}  // namespace korvane
