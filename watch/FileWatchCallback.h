#pragma once
// What a client of the watcher implements. Every operation is called on the watcher's dispatch
// thread, one at a time; they may call PauseFile, ResumeFile and RemoveFile of the watcher.
#include <string>

#include "watch/WatchId.h"

namespace korvane {

class FileWatchCallback {
public:
    virtual void FileModified(WatchId id) = 0;
    // True keeps the watch; false makes the watcher remove it.
    virtual bool FileRenamed(WatchId id, const std::wstring& newPath) = 0;
    virtual void FileAdded(WatchId id, const std::wstring& path) = 0;
    // True keeps the watch; false makes the watcher remove it.
    virtual bool FileRemoved(WatchId id) = 0;
    virtual ~FileWatchCallback() = default;
};

}  // namespace korvane
