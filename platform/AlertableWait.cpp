/*
 * Builds waits over several objects on poll(), with an eventfd that wakes the waiting thread when
 * a call is queued to it. WaitAny polls the objects' descriptors followed by the queue's, takes
 * the first object whose TryTake succeeds, and otherwise lets the queue run what is ready. Queuing
 * threads share just the wake descriptor and the list under the mutex. Queued calls run with the
 * mutex released, so they may queue further calls.
 */
#include "platform/AlertableWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platform {

// Non-blocking, because RunQueued reads the descriptor even when nothing has been queued.
ApcQueue::ApcQueue() : wakeDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ApcQueue::~ApcQueue() {
    if (wakeDescriptor >= 0) close(wakeDescriptor);
}

bool ApcQueue::Queue(std::function<void()> procedure) {
    if (wakeDescriptor < 0) return false;
    {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(procedure));
    }
    const uint64_t one = 1;
    // Written after the push, so a woken thread finds the call. Writes add up in the counter:
    // three calls may cause one wake, and RunQueued then takes all three.
    return write(wakeDescriptor, &one, sizeof one) == sizeof one;
}

void ApcQueue::AddSource(int descriptor, std::function<void()> onReady) {
    // Keeps one source per descriptor; adding a descriptor again replaces its handler.
    RemoveSource(descriptor);
    sources.emplace_back(descriptor, std::move(onReady));
}

void ApcQueue::RemoveSource(int descriptor) {
    std::erase_if(sources, [descriptor](const auto& source) { return source.first == descriptor; });
}

void ApcQueue::AppendPollDescriptors(std::vector<pollfd>& fds) const {
    fds.push_back({wakeDescriptor, POLLIN, 0});
    for (const auto& source : sources) fds.push_back({source.first, POLLIN, 0});
}

bool ApcQueue::RunQueued() {
    uint64_t count = 0;
    // The counter is cleared before the list is taken. In the reverse order, a call queued in
    // between would lose its wake and lie there until the next one. EAGAIN just means the counter
    // was zero.
    if (read(wakeDescriptor, &count, sizeof count) < 0 && errno != EAGAIN) return false;
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard lock(mutex);
        calls.swap(queued);
    }
    for (auto& call : calls) call();
    return !calls.empty();
}

bool ApcQueue::Run(std::span<const pollfd> fds) {
    bool ran = false;
    for (const pollfd& fd : fds) {
        if (!(fd.revents & (POLLIN | POLLERR | POLLHUP))) continue;
        if (fd.fd == wakeDescriptor) {
            ran = RunQueued() || ran;
            continue;
        }
        // A call that ran before may have removed this source; look it up afresh.
        auto source = std::find_if(sources.begin(), sources.end(),
                                   [&fd](const auto& s) { return s.first == fd.fd; });
        if (source == sources.end()) continue;
        // A copy, since onReady may remove its own source and would destroy the function while it
        // runs.
        std::function<void()> onReady = source->second;
        onReady();
        ran = true;
    }
    return ran;
}

int WaitAny(std::span<Waitable* const> objects, uint32_t timeoutMs, ApcQueue* alertable) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (alertable && alertable->RunQueued()) return kWaitIoCompletion;
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        for (Waitable* object : objects) fds.push_back({object->Descriptor(), POLLIN, 0});
        if (alertable) alertable->AppendPollDescriptors(fds);

        int wait = -1;
        if (timeoutMs != kInfinite) {
            // Rounded up: 0.4 ms left waits 1 ms, where rounding down would poll with zero in a
            // busy loop until the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        const int ready = poll(fds.data(), fds.size(), wait);
        // An interrupted poll falls through to the deadline check and is then repeated with the
        // time left.
        if (ready < 0 && errno != EINTR) return kWaitFailed;
        if (ready > 0) {
            for (size_t i = 0; i < objects.size(); ++i) {
                if ((fds[i].revents & POLLIN) && objects[i]->TryTake()) return static_cast<int>(i);
            }
            if (alertable && alertable->Run(std::span(fds).subspan(objects.size()))) {
                return kWaitIoCompletion;
            }
        }
        // Someone else took the object, or a source had nothing after all: wait on.
        if (timeoutMs != kInfinite && Clock::now() >= deadline) return kWaitTimeout;
    }
}

}  // namespace platform
