#pragma once
// What the load and the save of a mesh cache (cache/LoadMeshCache.h, cache/SaveMeshCache.h) report
// and ask while they run. Called on their thread, never under the cache lock.
#include <cstdint>

class ICacheFileProgress {
public:
    virtual ~ICacheFileProgress() = default;
    // done of total mesh records read or written so far.
    virtual void Count(int32_t done, int32_t total) = 0;
    // Time to show the count: every hundredth of the records, and at a cancel.
    virtual void Report() = 0;
    // Asked before each record: whether to stop there. May ask the user first.
    virtual bool AskCancel() = 0;
    // Whether a cancel was requested, without asking anyone.
    virtual bool CancelRequested() = 0;
};
