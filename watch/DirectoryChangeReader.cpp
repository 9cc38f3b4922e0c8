#include "watch/DirectoryChangeReader.h"

#include "watch/DirectoryWatchRequest.h"

DirectoryChangeReader::DirectoryChangeReader(int32_t queueCapacity)
    : server(std::make_unique<DirectoryChangeServer>(this)), queue(queueCapacity) {}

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
    if (!server->apcQueue.Queue([request] { request->server->AddRequest(request); }))
        delete request;
}

void DirectoryChangeReader::Terminate() {
    if (!thread) return;
    DirectoryChangeServer* state = server.get();
    server->apcQueue.Queue([state] { state->TerminateRequests(); });
    thread->Wait(kTerminateTimeoutMs);
    thread.reset();
}
