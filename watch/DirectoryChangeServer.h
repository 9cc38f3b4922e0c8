#pragma once
// The state of the watcher's reader thread. Everything but the procedure-call queue belongs to
// that thread: work reaches it only as procedure calls queued to apcQueue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/AlertableWait.h"
#include "platform/DirectoryChanges.h"

namespace korvane {

class DirectoryChangeReader;
struct DirectoryWatchRequest;

struct DirectoryChangeServer {
    explicit DirectoryChangeServer(DirectoryChangeReader* owner) : owner(owner) {}

    // The reader thread: sleeps alertably until it was told to end and every read has completed.
    void Run();
    // Procedure calls. A request for a folder that a live request reads already is released:
    // one request per folder, shared by whoever asked for it.
    void AddRequest(DirectoryWatchRequest* request);
    // Ends the live requests of directory (any request whose folder is spelled alike).
    void RemoveRequests(const std::wstring& directory);
    void TerminateRequests();
    // What the live request of directory knows of the writes of its file name; none without one.
    std::optional<platform::FileWrites> WritesOf(const std::wstring& directory,
                                                 const std::wstring& name);

    DirectoryChangeReader* owner;         // its queue receives the notices
    std::atomic<int32_t> outstanding{0};  // requests with a read in flight
    std::vector<DirectoryWatchRequest*> requests;
    bool terminate = false;
    platform::ApcQueue apcQueue;  // the reader thread's procedure calls and read completions
    platform::DirectoryChangePort port{apcQueue};  // the one inotify instance of every request

private:
    // A live request that reads directory and fits, if any.
    DirectoryWatchRequest* Reading(const std::wstring& directory,
                                   const std::function<bool(const DirectoryWatchRequest&)>& fits) const;
    bool BeginRead(DirectoryWatchRequest& request);
    void OnReadComplete(DirectoryWatchRequest* request, uint32_t error, uint32_t bytes);
    // A request that reads no more leaves at once: termination waits only for reads in flight.
    void Retire(DirectoryWatchRequest* request);
    void Parse(const DirectoryWatchRequest& request, uint32_t bytes);

    // The live requests by platform::PathTextKey of their directory, so that finding the one of a
    // folder takes no walk over every folder.
    std::unordered_map<std::wstring, std::vector<DirectoryWatchRequest*>> requestsByKey;
};

}  // namespace korvane
