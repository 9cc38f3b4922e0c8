#pragma once
// The process-wide watcher.
#include "watch/IFileWatch.h"

namespace korvane {

// Created on the first call; safe to call from any thread.
IFileWatch* GetFileWatch();

// Ends the watcher's threads and releases it; runs by itself when the library is unloaded. A
// callback that still runs after kStopTimeoutMs keeps the watcher: it is left alive rather than
// released under that callback. The next GetFileWatch creates a new one.
void DestroyFileWatch();

inline constexpr uint32_t kStopTimeoutMs = 10000;

}  // namespace korvane
