#include "watch/ChangeQueue.h"

#include <mutex>

namespace korvane {

ChangeQueue::ChangeQueue(int32_t capacity) : semaphore(0, capacity) {}

void ChangeQueue::Push(uint32_t action, const std::wstring& path) {
    {
        std::lock_guard guard(lock);
        notices.push_back({action, path});
    }
    const platform::SemaphoreRelease released = semaphore.Release();
    if (released) return;
    // The reader thread is the only producer, so the last notice is this one.
    std::lock_guard guard(lock);
    if (!notices.empty()) notices.pop_back();
    if (released.error == platform::kErrorTooManyPosts) overflow = true;
}

bool ChangeQueue::Pop(uint32_t& action, std::wstring& path) {
    std::lock_guard guard(lock);
    if (notices.empty()) {
        // A count can outlive its notice (taken by an earlier pop); leave none behind.
        while (semaphore.TryTake()) {
        }
        return false;
    }
    action = notices.front().action;
    path = std::move(notices.front().path);
    notices.pop_front();
    return true;
}

bool ChangeQueue::Overflowed() {
    std::lock_guard guard(lock);
    if (!overflow) return false;
    for (size_t i = 0; i < notices.size(); ++i) semaphore.TryTake();
    notices.clear();
    overflow = false;
    return true;
}

}  // namespace korvane
