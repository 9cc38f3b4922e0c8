#pragma once
// Progress of one import. The host's callback is called only on the thread that created this
// object (the one that called Import), and only when the percent grows, so a parallel parse
// reports a few dozen times at most. Once the callback asks to stop, Cancelled() is true on
// every thread.
#include <atomic>
#include <thread>

#include "importapi/ISceneImportExt.h"

namespace importers {

class ImportProgress {
public:
    explicit ImportProgress(ImportProgressCallback* callback) : callback(callback) {}

    // Reports percent (0 ... 100) when called on the owning thread; true when cancelled.
    bool Report(int percent);
    bool Cancelled() const { return cancelled.load(std::memory_order_relaxed); }

private:
    ImportProgressCallback* callback;
    std::thread::id owner = std::this_thread::get_id();
    int lastPercent = -1;
    std::atomic<bool> cancelled{false};
};

}  // namespace importers
