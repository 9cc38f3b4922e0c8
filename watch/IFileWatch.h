#pragma once
// The watcher as its clients see it: register files, drop them, pause and resume them.
// Called from client threads (the host's main thread) and re-entrantly from callbacks.
#include <optional>

#include "platform/DirectoryChanges.h"
#include "watch/WatchId.h"

namespace korvane {

class FileWatchCallback;

class IFileWatch {
public:
    // Registers the full path of a file; its changes go to callback (not owned) with the returned
    // id. 0 when nothing was registered. The same path with the same callback gives the same id.
    virtual WatchId AddFile(const wchar_t* path, FileWatchCallback* callback) = 0;
    // No callback for this id runs or starts once RemoveFile has returned. False for an unknown id.
    virtual bool RemoveFile(WatchId id) = 0;
    // A paused file gets no callbacks; its reports are skipped, not kept. False for an unknown id.
    virtual bool PauseFile(WatchId id) = 0;
    virtual bool ResumeFile(WatchId id) = 0;
    // What the reports of the file so far say about its writes, the latest report included: the
    // means to tell whether a read of it saw one complete save (see platform::FileWrites). None
    // for an unknown id or a folder that is not read; never from a callback.
    virtual std::optional<platform::FileWrites> WritesOf(WatchId id) = 0;
};

}  // namespace korvane
