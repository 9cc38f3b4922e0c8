#include "host/MainThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace host {
namespace {
std::mutex mutex;
std::condition_variable wake;
std::deque<std::function<void()>> tasks;
std::function<void(std::function<void()>)> poster;
}  // namespace

void PostToMainThread(std::function<void()> task) {
    std::unique_lock lock(mutex);
    if (poster) {
        auto post = poster;
        lock.unlock();
        post(std::move(task));
        return;
    }
    tasks.push_back(std::move(task));
    wake.notify_all();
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
        task();
        ++ran;
    }
}

int WaitAndRunMainThreadTasks(int timeoutMs) {
    {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !tasks.empty(); });
    }
    return RunMainThreadTasks();
}

void SetMainThreadPoster(std::function<void(std::function<void()>)> p) {
    std::lock_guard lock(mutex);
    poster = std::move(p);
}

}  // namespace host
