#pragma once
// The host's main thread: other threads hand it work, which runs in its event loop.
#include <chrono>
#include <functional>

namespace host {

// Queues task for the main thread; callable from any thread.
void PostToMainThread(std::function<void()> task);
// Queues task for the main thread once delay has passed (a timer of the host's); callable from any
// thread. A timer thread of its own waits for the due times, so the main thread's loop needs no
// time-outs of its own.
void PostToMainThreadAfter(std::chrono::milliseconds delay, std::function<void()> task);
// Runs the queued tasks (the command line's loop calls this); returns how many ran.
int RunMainThreadTasks();
// Waits up to timeoutMs for a task, then runs what is queued.
int WaitAndRunMainThreadTasks(int timeoutMs);
// A program with its own event loop (the studio) routes posted tasks into it.
void SetMainThreadPoster(std::function<void(std::function<void()>)> poster);

}  // namespace host
