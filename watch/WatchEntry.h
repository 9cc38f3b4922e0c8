#pragma once
// One registered file of the watcher.
#include <cstdint>
#include <string>

namespace korvane {

class FileWatchCallback;

struct WatchEntry {
    uint64_t id = 0;
    std::wstring path;           // exactly as registered
    bool renamePending = false;  // renamed away; the next new-name report completes the rename
    uint32_t notifyFilter = 0;
    FileWatchCallback* callback = nullptr;  // not owned
    // Toggled by modification reports: a save reports twice, its callback runs once.
    bool parity = true;
    bool paused = false;
};

}  // namespace korvane
