#pragma once
// The state of the watcher's reader thread. Everything but the procedure-call queue belongs to
// that thread: work reaches it only as procedure calls queued to apcQueue.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/AlertableWait.h"

class DirectoryChangeReader;
struct DirectoryWatchRequest;

struct DirectoryChangeServer {
    explicit DirectoryChangeServer(DirectoryChangeReader* owner) : owner(owner) {}

    // The reader thread: sleeps alertably until it was told to end and every read has completed.
    void Run();
    // Procedure calls. A request for a folder that a live request reads already is released:
    // one request per folder, shared by whoever asked for it.
    void AddRequest(DirectoryWatchRequest* request);
    void TerminateRequests();

    DirectoryChangeReader* owner;         // its queue receives the notices
    std::atomic<int32_t> outstanding{0};  // requests with a read in flight
    std::vector<DirectoryWatchRequest*> requests;
    bool terminate = false;
    platform::ApcQueue apcQueue;  // the reader thread's procedure calls and read completions

private:
    bool Covered(const DirectoryWatchRequest& request) const;
    bool BeginRead(DirectoryWatchRequest& request);
    void OnReadComplete(DirectoryWatchRequest* request, uint32_t error, uint32_t bytes);
    // A request that reads no more leaves at once: termination waits only for reads in flight.
    void Retire(DirectoryWatchRequest* request);
    void Parse(const DirectoryWatchRequest& request, uint32_t bytes);
};
