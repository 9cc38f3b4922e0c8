#pragma once
// The interrupter of one import, on the importer's side of the plug-in interface: progress goes
// to the host's callback only on the thread that created this object (the one that called
// Import), and only when the percent grows, so a parallel parse reports a few dozen times at
// most. Once the callback asks to stop, WasInterrupted() is true on every thread.
#include <atomic>
#include <thread>

#include "platform/Interrupter.h"
#include "importapi/ISceneImportExt.h"

namespace importers {

class CallbackInterrupter : public platform::Interrupter {
public:
    // callback may be null (nobody watches the import).
    explicit CallbackInterrupter(ImportProgressCallback* callback) : callback(callback) {}

    // done of total as a percent (0 ... 100) of the import.
    void Progress(int64_t done, int64_t total) override;
    bool WasInterrupted() override { return cancelled.load(std::memory_order_relaxed); }

private:
    ImportProgressCallback* callback;
    std::thread::id owner = std::this_thread::get_id();
    int lastPercent = -1;
    std::atomic<bool> cancelled{false};
};

// Reports percent of an import; true when the import is to stop.
inline bool ReportPercent(platform::Interrupter& interrupter, int percent) {
    interrupter.Progress(percent, 100);
    return interrupter.WasInterrupted();
}

}  // namespace importers
