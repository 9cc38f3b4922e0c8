/*
 * Gives client threads their access to the reader thread, which it starts on demand and ends
 * again. Adding, removing, asking and terminating are queued as procedure calls, so the server's
 * request lists are touched on the reader thread alone. Notices come back through the queue held
 * here.
 */
#include "watch/DirectoryChangeReader.h"

#include <chrono>
#include <future>

#include "watch/DirectoryWatchRequest.h"

namespace korvane {

// The server only stores this pointer for now: queue is declared last and is not constructed yet.
DirectoryChangeReader::DirectoryChangeReader(int32_t queueCapacity)
    : server(std::make_unique<DirectoryChangeServer>(this)), queue(queueCapacity) {}

// Members are destroyed in reverse order, queue first, and the reader thread pushes into it; so
// the thread is ended before that.
DirectoryChangeReader::~DirectoryChangeReader() {
    Terminate();
}

void DirectoryChangeReader::AddDirectory(const std::wstring& directory, bool watchSubtree,
                                         uint32_t notifyFilter, size_t bufferSize) {
    if (!thread) {
        server->terminate = false;  // a reader started again after Terminate must not end at once
        DirectoryChangeServer* state = server.get();
        thread = std::make_unique<platform::Thread>([state] { state->Run(); });
        if (!thread->IsStarted()) {
            thread.reset();
            return;
        }
    }
    auto* request =
        new DirectoryWatchRequest(server.get(), directory, watchSubtree, notifyFilter, bufferSize);
    // Once queued, the request belongs to the reader thread; if the call is refused, it is still
    // owned here and deleted.
    if (!server->apcQueue.Queue([request] { request->server->AddRequest(request); }))
        delete request;
}

void DirectoryChangeReader::RemoveDirectory(const std::wstring& directory) {
    if (!thread) return;
    DirectoryChangeServer* state = server.get();
    server->apcQueue.Queue([state, directory] { state->RemoveRequests(directory); });
}

void DirectoryChangeReader::Terminate() {
    if (!thread) return;
    DirectoryChangeServer* state = server.get();
    server->apcQueue.Queue([state] { state->TerminateRequests(); });
    thread->Wait(kTerminateTimeoutMs);
    // With thread null again, a later AddDirectory starts a new one.
    thread.reset();
}

std::optional<platform::FileWrites> DirectoryChangeReader::WritesOf(const std::wstring& directory,
                                                                   const std::wstring& name) {
    if (!thread) return std::nullopt;
    // Shared with the procedure call, which may answer after this has stopped waiting.
    auto answer = std::make_shared<std::promise<std::optional<platform::FileWrites>>>();
    std::future<std::optional<platform::FileWrites>> answered = answer->get_future();
    DirectoryChangeServer* state = server.get();
    // The call captures copies of both strings, because it may run after the caller has given up
    // and returned.
    if (!server->apcQueue.Queue(
            [state, answer, directory, name] { answer->set_value(state->WritesOf(directory, name)); }))
        return std::nullopt;
    if (answered.wait_for(std::chrono::milliseconds(kQueryTimeoutMs)) != std::future_status::ready)
        return std::nullopt;
    return answered.get();
}

}  // namespace korvane
