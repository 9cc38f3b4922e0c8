#pragma once
// What a client of the watcher implements. Every operation is called on the watcher's dispatch
// thread, one at a time; they may call PauseFile, ResumeFile and RemoveFile of the watcher.
#include <cstdint>
#include <string>

class FileWatchCallback {
public:
    virtual void FileModified(uint64_t id) = 0;
    // True keeps the watch; false makes the watcher remove it.
    virtual bool FileRenamed(uint64_t id, const std::wstring& newPath) = 0;
    virtual void FileAdded(uint64_t id, const std::wstring& path) = 0;
    // True keeps the watch; false makes the watcher remove it.
    virtual bool FileRemoved(uint64_t id) = 0;
    virtual ~FileWatchCallback() = default;
};
