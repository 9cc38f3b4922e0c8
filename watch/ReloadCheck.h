#pragma once
// Whether a reload's read of a watched file saw one complete save: what the watcher knew of the
// file's writes before the read, and whether a change raced the read. On the client's thread
// (never from a watcher callback); each call may wait a few milliseconds for late reports.
#include <chrono>
#include <optional>

#include "platform/DirectoryChanges.h"
#include "watch/IFileWatch.h"

namespace korvane {

struct ReloadCheck {
    platform::FileWrites first;   // at the reload's first question
    platform::FileWrites before;  // just before the read
    // The file was open, not empty, and nothing was written and nothing changed for as long as a
    // truncation takes to be reported: the open hides no write (a reader, a writer yet to begin,
    // or an open whose close the kernel merged into another's and never reports).
    bool openHarmless = false;
    std::chrono::steady_clock::time_point asked;  // when before was asked
    bool MayRead() const { return !before.underWay && (!before.opened || openHarmless); }
    // A write under way closes, and a report since the first question brings its own reaction;
    // a touch, a mode change or an open whose close the kernel lost bring nothing.
    bool CloseFollows() const { return before.underWay || before.serial != first.serial; }
};

// Before a read of the file watched as id; none for an unknown id or a folder not read.
std::optional<ReloadCheck> CheckBeforeReload(IFileWatch& watch, WatchId id);

// After that read: whether it raced a change (a save began or ended meanwhile, the file is open
// or its state changed); check.before becomes the last answer.
bool ReadRacedAChange(IFileWatch& watch, WatchId id, ReloadCheck& check);

}  // namespace korvane
