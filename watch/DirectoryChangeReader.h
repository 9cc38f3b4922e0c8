#pragma once
// Reads directory changes on a thread of its own and queues them as notices. AddDirectory,
// RemoveDirectory and Terminate are called by the watcher under its lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Thread.h"
#include "watch/ChangeQueue.h"
#include "watch/DirectoryChangeServer.h"

namespace korvane {

class DirectoryChangeReader {
public:
    explicit DirectoryChangeReader(int32_t queueCapacity);
    ~DirectoryChangeReader();
    DirectoryChangeReader(const DirectoryChangeReader&) = delete;
    DirectoryChangeReader& operator=(const DirectoryChangeReader&) = delete;

    // Starts reading directory on the reader thread (started on first use), unless a request
    // there reads it already. A directory that cannot be opened is dropped there, unnoticed.
    void AddDirectory(const std::wstring& directory, bool watchSubtree, uint32_t notifyFilter,
                      size_t bufferSize);
    // Stops reading directory (however its case is spelled): its requests end on the reader thread.
    void RemoveDirectory(const std::wstring& directory);
    // Ends the reader thread, waiting for it at most kTerminateTimeoutMs.
    void Terminate();
    // What the request reading directory knows of the writes of its file name, asked on the reader
    // thread and waited for at most kQueryTimeoutMs; none without such a request or an answer.
    std::optional<platform::FileWrites> WritesOf(const std::wstring& directory,
                                                 const std::wstring& name);

    ChangeQueue& Queue() { return queue; }

    static constexpr uint32_t kTerminateTimeoutMs = 10000;
    static constexpr uint32_t kQueryTimeoutMs = 1000;

private:
    std::unique_ptr<DirectoryChangeServer> server;
    std::unique_ptr<platform::Thread> thread;  // null until the first directory is added
    ChangeQueue queue;
};

}  // namespace korvane
