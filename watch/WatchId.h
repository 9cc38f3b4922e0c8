#pragma once
// The id of one registered file of the watcher, the same type for the watcher and its clients.
#include <cstdint>

namespace korvane {

using WatchId = uint64_t;

// What AddFile returns when nothing was registered.
constexpr WatchId kNoWatch = 0;

}  // namespace korvane
