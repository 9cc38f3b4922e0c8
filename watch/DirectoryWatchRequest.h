#pragma once
// One directory being read. Created on a client thread, handed to the reader thread by a
// procedure call, and owned and released there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DirectoryChanges.h"

namespace korvane {

struct DirectoryChangeServer;

struct DirectoryWatchRequest {
    DirectoryWatchRequest(DirectoryChangeServer* server, std::wstring directory, bool watchSubtree,
                          uint32_t notifyFilter, size_t bufferSize)
        : server(server),
          notifyFilter(notifyFilter),
          watchSubtree(watchSubtree),
          directory(std::move(directory)),
          bufferSize(bufferSize) {}

    DirectoryChangeServer* server;
    uint32_t notifyFilter;
    bool watchSubtree;
    std::wstring directory;
    // The size of each buffer; they are made when the request is taken on, not when it is dropped
    // for a folder read already.
    size_t bufferSize;
    platform::DirectoryChanges handle;  // not open until the reader thread opened it
    std::vector<std::byte> buffer;      // filled by the read in flight
    std::vector<std::byte> backup;      // a completed read, copied out before it is parsed
};

}  // namespace korvane
