#pragma once
// Waiting on several objects at once (WaitForMultipleObjectsEx), and the alertable wait in which a
// thread runs the procedure calls queued to it and the completions of its reads (QueueUserAPC,
// SleepEx). Everything waitable is a descriptor that poll() can watch.
#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// What a wait gives besides the index of the object it took.
inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitIoCompletion = -2;  // queued procedure calls or read completions ran
inline constexpr int kWaitFailed = -3;

// An object a wait can take: its descriptor polls readable when it may be signalled.
class Waitable {
public:
    virtual int Descriptor() const = 0;
    // Takes the object if it is signalled now: an auto-reset event resets, a semaphore counts down.
    virtual bool TryTake() = 0;

protected:
    ~Waitable() = default;
};

class ApcQueue;

// Waits until one of objects can be taken and takes the first such (returns its index), until
// timeoutMs has passed (kWaitTimeout), or, when alertable is given, until procedure calls or
// completions of that queue ran (kWaitIoCompletion). Calls queued before the wait run first.
int WaitAny(std::span<Waitable* const> objects, uint32_t timeoutMs, ApcQueue* alertable = nullptr);

// The procedure-call queue of the one thread that waits on it. Queue may be called from any
// thread; the sources and the wait belong to the waiting thread.
class ApcQueue {
public:
    ApcQueue();
    ~ApcQueue();
    ApcQueue(const ApcQueue&) = delete;
    ApcQueue& operator=(const ApcQueue&) = delete;

    // False when the queue has no descriptor; the call is then dropped.
    bool Queue(std::function<void()> procedure);

    // A descriptor whose readiness runs onReady inside the wait (how read completions arrive).
    // onReady must cope with a descriptor that has nothing to read after all.
    void AddSource(int descriptor, std::function<void()> onReady);
    void RemoveSource(int descriptor);

private:
    friend int WaitAny(std::span<Waitable* const>, uint32_t, ApcQueue*);
    void AppendPollDescriptors(std::vector<pollfd>& fds) const;
    // Runs the queued calls and the ready sources; true when anything ran.
    bool Run(std::span<const pollfd> fds);
    bool RunQueued();

    int wakeDescriptor = -1;
    std::mutex mutex;
    std::deque<std::function<void()>> queued;
    std::vector<std::pair<int, std::function<void()>>> sources;
};

// The alertable sleep of the thread that owns queue (SleepEx with alertable set).
inline int SleepEx(uint32_t timeoutMs, ApcQueue& queue) {
    return WaitAny({}, timeoutMs, &queue);
}

}  // namespace platform
