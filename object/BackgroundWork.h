#pragma once
// The object's background operations around the caching job and the cache-file reader and writer:
// each body runs on a thread of its own under the modal progress dialog, or on the calling thread
// in the host's quiet mode.
#include <chrono>
#include <functional>

#include "object/ProgressMode.h"

class Korvane;

// Imports every uncached file of the sequence on worker threads and waits for them.
void RunCachingController(Korvane& object);

// Runs a cache-file operation (LoadingCache or SavingCache) under the modal dialog, work on the
// dialog's thread, then records lastRunSeconds since started and logs it; work's result.
bool RunCacheFileDialog(Korvane& object, ProgressMode mode, std::chrono::steady_clock::time_point started,
                        const std::function<bool()>& work);

// When Escape was pressed in the host, asks whether to stop (question "Cancel Caching" or
// "Cancel Loading Cache"); Yes sets cancelRequested. One question at a time; never under
// cacheLock.
void CheckEscape(Korvane& object, const wchar_t* question);
