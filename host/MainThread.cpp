/*
 * Carries work from other threads to the main one, through a locked queue or through a poster once
 * one is set. Delayed tasks wait in Timer, ordered by due time, and its thread passes each on
 * through PostToMainThread, so they take the same route. Tasks already queued when a poster is set
 * stay there until RunMainThreadTasks runs.
 */
#include "host/MainThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace host {
namespace {
std::mutex mutex;
std::condition_variable wake;
std::deque<std::function<void()>> tasks;
std::function<void(std::function<void()>)> poster;

// Tasks waiting for their time, handed to the main thread when it comes. Made on first use and
// ended at exit, before the queue above goes.
class Timer {
public:
    ~Timer() {
        {
            std::lock_guard lock(timerMutex);
            // Set under the lock so that Run cannot miss it between its check and its wait. Tasks
            // not yet due are dropped.
            stopping = true;
        }
        due.notify_all();
        if (thread.joinable()) thread.join();
    }
    void Add(std::chrono::steady_clock::time_point at, std::function<void()> task) {
        std::lock_guard lock(timerMutex);
        if (stopping) return;
        waiting.emplace(at, std::move(task));
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        // The new task may be due before the one Run is waiting for.
        due.notify_all();
    }

private:
    void Run() {
        std::unique_lock lock(timerMutex);
        while (!stopping) {
            if (waiting.empty()) {
                due.wait(lock);
                continue;
            }
            const auto first = waiting.begin();
            // A wake before the due time starts over: if Run waits for a task due in 500 ms and
            // one due in 100 ms is added, the next pass picks the newer. The iterator outlives the
            // wait because only this thread erases.
            if (due.wait_until(lock, first->first) != std::cv_status::timeout) continue;
            std::function<void()> task = std::move(first->second);
            waiting.erase(first);
            // Posting may call a poster, which could come back to Add and deadlock if the lock
            // were held.
            lock.unlock();
            PostToMainThread(std::move(task));
            lock.lock();
        }
    }

    std::mutex timerMutex;
    std::condition_variable due;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> waiting;
    bool stopping = false;
    std::thread thread;
};
}  // namespace

void PostToMainThread(std::function<void()> task) {
    std::unique_lock lock(mutex);
    if (poster) {
        // Copied so that it runs without the lock and may itself post or be replaced.
        auto post = poster;
        lock.unlock();
        post(std::move(task));
        return;
    }
    tasks.push_back(std::move(task));
    wake.notify_all();
}

void PostToMainThreadAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    static Timer timer;
    timer.Add(std::chrono::steady_clock::now() + delay, std::move(task));
}

int RunMainThreadTasks() {
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex);
            if (tasks.empty()) return ran;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        // Runs unlocked so that the task can post more; what it adds to the queue runs in this
        // same call.
        task();
        ++ran;
    }
}

int WaitAndRunMainThreadTasks(int timeoutMs) {
    {
        std::unique_lock lock(mutex);
        // The predicate returns at once when work is already queued and ignores spurious wakes.
        wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !tasks.empty(); });
    }
    return RunMainThreadTasks();
}

void SetMainThreadPoster(std::function<void(std::function<void()>)> p) {
    std::lock_guard lock(mutex);
    poster = std::move(p);
}

}  // namespace host
