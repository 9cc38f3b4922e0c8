#include "watch/ReloadCheck.h"

#include <thread>
#include <utility>

namespace korvane {

namespace {

// A writer's open can hide behind another's (the kernel merges equal events in a row); its
// truncation is reported once its blocks are freed, about a millisecond later. Asking again no
// sooner than this after an answer lets that report arrive.
constexpr auto kTruncationReported = std::chrono::milliseconds(10);

bool NothingChanged(const platform::FileWrites& earlier, const platform::FileWrites& later) {
    return !later.underWay && later.serial == earlier.serial && later.stamp == earlier.stamp;
}

}  // namespace

std::optional<ReloadCheck> CheckBeforeReload(IFileWatch& watch, WatchId id) {
    ReloadCheck check;
    check.asked = std::chrono::steady_clock::now();
    const std::optional<platform::FileWrites> first = watch.WritesOf(id);
    if (!first) return std::nullopt;
    check.first = check.before = *first;
    if (first->opened && !first->underWay) {
        // Open with nothing written: look again once a truncation would have been reported.
        std::this_thread::sleep_until(check.asked + kTruncationReported);
        check.asked = std::chrono::steady_clock::now();
        const std::optional<platform::FileWrites> again = watch.WritesOf(id);
        if (!again) return std::nullopt;
        check.before = *again;
        // Empty, it may be a writer's truncation whose report is slow to come (the blocks are
        // still being freed); the open's close tells.
        check.openHarmless = NothingChanged(*first, *again) && again->stamp.size > 0;
    }
    return check;
}

bool ReadRacedAChange(IFileWatch& watch, WatchId id, ReloadCheck& check) {
    std::this_thread::sleep_until(check.asked + kTruncationReported);
    const std::optional<platform::FileWrites> after = watch.WritesOf(id);
    if (!after) return false;
    const platform::FileWrites before = std::exchange(check.before, *after);
    // An open found harmless before the read is the same open still, or a later one whose writes
    // show in the state or the reports by now.
    return check.openHarmless ? !NothingChanged(before, *after) : !platform::ReadOneSave(before, *after);
}

}  // namespace korvane
