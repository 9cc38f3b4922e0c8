#pragma once
// A Korvane object's reaction to changes of its linked file and material files. The watcher calls
// it on its dispatch thread; the reaction itself runs on the host's main thread, where the scene
// lives, and does nothing once the object is gone.
#include <chrono>
#include <cstdint>
#include <memory>

#include "watch/FileWatchCallback.h"

class Korvane;

class FileWatchCb : public FileWatchCallback {
public:
    explicit FileWatchCb(Korvane* owner);
    // Called by the owner's destructor on the main thread: reactions still queued do nothing.
    ~FileWatchCb() override;

    void FileModified(WatchId id) override;
    // The watch follows the name, not the file: editors rename the file away and write a new one
    // under the name, whose close reloads. The file renamed away is no longer the linked one.
    bool FileRenamed(WatchId id, const std::wstring& newPath) override { return true; }
    void FileAdded(WatchId id, const std::wstring& path) override { FileModified(id); }
    bool FileRemoved(WatchId id) override {
        FileModified(id);
        return true;
    }

    // The reaction to a change of watch id, on the main thread; again: a reload set aside is
    // tried once more.
    static void React(Korvane& owner, WatchId id, bool again = false);
    // On the main thread after delay: the owner's RetryReload(changes), unless the owner is gone.
    void RetryLater(uint64_t changes, std::chrono::milliseconds delay);

private:
    std::shared_ptr<Korvane*> owner;  // shared with queued reactions; null once the owner is gone
};
