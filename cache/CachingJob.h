#pragma once
// Background caching: workers import every uncached entry of a sequence into a mesh cache, one
// entry per claim. The job sees the files through a mesh source, reports through a progress sink
// and stops at a cancel token; it knows nothing of the object that owns the cache.
#include <atomic>
#include <cstdint>

#include "cache/MeshCache.h"
#include "host/Mesh.h"
#include "values/MaterialSet.h"
#include "platform/CriticalSection.h"

// The entries to cache. Called from every worker at once, never under the cache lock.
class ICachingSource {
public:
    virtual ~ICachingSource() = default;
    // The number of entries; asked under the cache lock at every claim.
    virtual int32_t EntryCount() const = 0;
    // Imports entry index into mesh and materials as the cache keeps it (corrected); false when
    // nothing was imported (no importer for it, or a failed import).
    virtual bool ImportMesh(int32_t index, Mesh& mesh, MaterialSet& materials) = 0;
    // Whether free memory allows one more cached mesh; asked under the cache lock.
    virtual bool MemoryAllowsCaching() const = 0;
};

// What the job reports. Any worker thread, never under the cache lock.
class ICachingProgress {
public:
    virtual ~ICachingProgress() = default;
    // A mesh went into the cache.
    virtual void MeshCached() = 0;
    // A worker stopped at a cancel.
    virtual void WorkerStopped() = 0;
};

// Asked by each worker between entries; may ask the user first. Never under the cache lock.
class ICancelToken {
public:
    virtual ~ICancelToken() = default;
    virtual bool Cancelled() = 0;
};

class CachingJob {
public:
    // lock guards cache and the job's next index; workers counts the run's workers, less those
    // that failed to start or stopped at a cancel, for the owner's dialog and rollups, and is 0
    // again when the run has ended.
    CachingJob(MeshCache& cache, platform::CriticalSection& lock, std::atomic<int32_t>& workers)
        : cache(cache), lock(lock), workers(workers) {}

    // Starts workerCount workers and waits for them. Each keeps its imports to a task arena of
    // one slot, so the run uses the threads it was given.
    void Run(ICachingSource& source, ICachingProgress& progress, ICancelToken& cancel,
             int workerCount);

private:
    bool Claim(ICachingSource& source, int32_t& index);
    void WorkerLoop(ICachingSource& source, ICachingProgress& progress, ICancelToken& cancel);

    MeshCache& cache;
    platform::CriticalSection& lock;
    std::atomic<int32_t>& workers;
    int32_t nextIndex = 0;  // under lock
};
