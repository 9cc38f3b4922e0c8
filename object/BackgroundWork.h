#pragma once
// The bodies of the object's background operations: each runs on a thread of its own under the
// modal progress dialog, or on the calling thread in the host's quiet mode.
#include <chrono>

#include "object/ProgressMode.h"

class Korvane;

// Imports every uncached file of the sequence on worker threads and waits for them.
void RunCachingController(Korvane& object);
// Writes the cache to saveCacheFile / fills it from loadCacheFile; false on failure.
bool WriteCacheFile(Korvane& object);
bool ReadCacheFile(Korvane& object);

// Runs a cache-file operation (LoadingCache or SavingCache) under the modal dialog, then records
// lastRunSeconds since started and logs it; the reader's or writer's result.
bool RunCacheFileDialog(Korvane& object, ProgressMode mode, std::chrono::steady_clock::time_point started);

// When Escape was pressed in the host, asks whether to stop (question "Cancel Caching" or
// "Cancel Loading Cache"); Yes sets cancelRequested. One question at a time; never under
// cacheLock.
void CheckEscape(Korvane& object, const wchar_t* question);
