/*
 * Does the reader thread's work: it takes on requests, keeps one read in flight for each and turns
 * completed reads into notices on the owner's queue. AddRequest starts a request's first read, and
 * OnReadComplete starts each following one, until a read is aborted, brings 0 bytes or cannot be
 * started. Calls and completions both run inside the sleep in Run, one after the other, so the
 * request lists need no lock.
 */
#include "watch/DirectoryChangeServer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/Path.h"
#include "platform/Text.h"
#include "watch/DirectoryChangeReader.h"
#include "watch/DirectoryWatchRequest.h"

namespace korvane {

// Both conditions count: after terminate is set, closed requests still await their aborted
// completions, which run in this sleep and free them. With 3 reads in flight, the loop goes on
// until outstanding has fallen from 3 to 0.
void DirectoryChangeServer::Run() {
    while (outstanding != 0 || !terminate) platform::SleepEx(platform::kInfinite, apcQueue);
}

// Takes ownership of request: it is either listed with a read in flight or deleted.
void DirectoryChangeServer::AddRequest(DirectoryWatchRequest* request) {
    const auto same = [request](const DirectoryWatchRequest& live) {
        return live.watchSubtree == request->watchSubtree &&
               live.notifyFilter == request->notifyFilter;
    };
    if (Reading(request->directory, same)) {
        delete request;
        return;
    }
    // After terminate nothing is opened, so a late request is deleted below and cannot hold up the
    // end of Run.
    if (!terminate && !request->handle.IsOpen()) {
        request->handle = platform::DirectoryChanges::Open(request->directory, port);
    }
    if (!request->handle.IsOpen()) {
        delete request;
        return;
    }
    request->buffer.resize(request->bufferSize);
    request->backup.resize(request->bufferSize);
    // Counted and listed before the read starts, because Retire undoes both if the start fails.
    ++outstanding;
    requests.push_back(request);
    requestsByKey[platform::PathTextKey(request->directory)].push_back(request);
    if (!BeginRead(*request)) Retire(request);
}

DirectoryWatchRequest* DirectoryChangeServer::Reading(
    const std::wstring& directory,
    const std::function<bool(const DirectoryWatchRequest&)>& fits) const {
    // The same spelling (reports carry it) of the same folder: a folder removed or renamed and
    // made again is taken on by the request of its path.
    const auto spelled = requestsByKey.find(platform::PathTextKey(directory));
    if (spelled == requestsByKey.end()) return nullptr;
    for (DirectoryWatchRequest* live : spelled->second)
        if (fits(*live) && live->handle.Reads(directory)) return live;
    return nullptr;
}

std::optional<platform::FileWrites> DirectoryChangeServer::WritesOf(const std::wstring& directory,
                                                                   const std::wstring& name) {
    // A subtree request does not qualify, whatever its filter; the filter of the others does not
    // matter here.
    DirectoryWatchRequest* live =
        Reading(directory, [](const DirectoryWatchRequest& r) { return !r.watchSubtree; });
    if (!live) return std::nullopt;
    return live->handle.WritesOf(name);
}

void DirectoryChangeServer::RemoveRequests(const std::wstring& directory) {
    const auto spelled = requestsByKey.find(platform::PathTextKey(directory));
    if (spelled == requestsByKey.end()) return;
    // Closing cancels each read; its aborted completion releases the request.
    for (DirectoryWatchRequest* request : spelled->second) {
        // Unlisted at once, so that a new request for the folder does not join one that is
        // closing; outstanding drops only with the completion.
        std::erase(requests, request);
        request->handle.Close();
    }
    requestsByKey.erase(spelled);
}

void DirectoryChangeServer::TerminateRequests() {
    terminate = true;
    // Closing cancels each read; its aborted completion releases the request.
    for (DirectoryWatchRequest* request : requests) request->handle.Close();
    requests.clear();
    requestsByKey.clear();
}

bool DirectoryChangeServer::BeginRead(DirectoryWatchRequest& request) {
    // The callback keeps a bare pointer, so the request has to outlive its read.
    return request.handle.Read(request.buffer, request.watchSubtree, request.notifyFilter,
                               [r = &request](uint32_t error, uint32_t bytes) {
                                   r->server->OnReadComplete(r, error, bytes);
                               });
}

void DirectoryChangeServer::OnReadComplete(DirectoryWatchRequest* request, uint32_t error,
                                           uint32_t bytes) {
    if (error == platform::kErrorOperationAborted) {
        --outstanding;
        delete request;
        return;
    }
    // 0 bytes: the changes were lost or nothing on the directory's path can be watched; this
    // request reports nothing more.
    if (bytes == 0) {
        Retire(request);
        return;
    }
    // The next read fills buffer again, so the finished records are moved to backup first.
    std::copy_n(request->buffer.begin(), bytes, request->backup.begin());
    const bool reading = BeginRead(*request);  // the system collects the next changes meanwhile
    Parse(*request, bytes);
    // Left until after Parse, which still uses the request's backup and directory.
    if (!reading) Retire(request);
}

// Also copes with a request that is no longer listed: the erasures then find nothing.
void DirectoryChangeServer::Retire(DirectoryWatchRequest* request) {
    std::erase(requests, request);
    if (const auto spelled = requestsByKey.find(platform::PathTextKey(request->directory));
        spelled != requestsByKey.end()) {
        std::erase(spelled->second, request);
        if (spelled->second.empty()) requestsByKey.erase(spelled);
    }
    --outstanding;
    delete request;
}

void DirectoryChangeServer::Parse(const DirectoryWatchRequest& request, uint32_t bytes) {
    const std::byte* records = request.backup.data();
    for (size_t offset = 0;;) {
        platform::FileNotifyInformation head;
        assert(offset + sizeof head <= bytes);
        std::memcpy(&head, records + offset, sizeof head);
        assert(offset + sizeof head + head.fileNameLength <= bytes);
        // The length is in bytes: "a.txt" has 10, which makes 5 UTF-16 units.
        std::u16string name(head.fileNameLength / sizeof(char16_t), u'\0');
        std::memcpy(name.data(), records + offset + sizeof head, head.fileNameLength);
        // Windows may report short 8.3 names, expanded here to their long form; Linux file
        // systems have no short names.
        owner->Queue().Push(head.action, request.directory + L'\\' + platform::Utf16ToWide(name));
        // The offset counts from the current record, not from the start: a record at 32 with a
        // next offset of 28 leads to 60. 0 marks the last record.
        if (head.nextEntryOffset == 0) break;
        offset += head.nextEntryOffset;
    }
}

}  // namespace korvane
