#include "watch/GetFileWatch.h"

#include <mutex>

#include "watch/FileWatch.h"

namespace korvane {

namespace {

std::mutex instanceMutex;
FileWatch* instance = nullptr;

// Destroyed when the library is unloaded (or the program ends).
struct UnloadGuard {
    ~UnloadGuard() { DestroyFileWatch(); }
} unloadGuard;

}  // namespace

IFileWatch* GetFileWatch() {
    std::lock_guard guard(instanceMutex);
    if (!instance) instance = new FileWatch();
    return instance;
}

void DestroyFileWatch() {
    FileWatch* watch = nullptr;
    {
        std::lock_guard guard(instanceMutex);
        watch = instance;
        // Cleared under the mutex, so of two concurrent calls only one gets the pointer to delete.
        instance = nullptr;
    }
    // Waits outside the mutex, so GetFileWatch is not blocked meanwhile.
    if (watch && watch->Stop(kStopTimeoutMs)) delete watch;
}

}  // namespace korvane
