#pragma once
// Background caching: workers import every uncached entry of a sequence into a mesh cache, one
// entry per claim. The job sees the files through a mesh source and reports to and stops at an
// interrupter; it knows nothing of the object that owns the cache.
#include <atomic>
#include <cstdint>

#include "cache/MeshCache.h"
#include "platform/Interrupter.h"
#include "host/Mesh.h"
#include "values/MaterialSet.h"
#include "platform/CriticalSection.h"

namespace korvane {

// The entries to cache. Called from every worker at once, never under the cache lock.
class ICachingSource {
public:
    virtual ~ICachingSource() = default;
    // The number of entries; asked under the cache lock at every claim.
    virtual int32_t EntryCount() const = 0;
    // Imports entry index into mesh and materials as the cache keeps it (corrected); false when
    // nothing was imported (no importer for it, a failed import, or stop interrupted it).
    virtual bool ImportMesh(int32_t index, Mesh& mesh, MaterialSet& materials, platform::Interrupter& stop) = 0;
    // Whether free memory allows one more cached mesh; asked under the cache lock.
    virtual bool MemoryAllowsCaching() const = 0;
};

class CachingJob {
public:
    // lock guards cache and the job's next index; workers counts the run's workers, less those
    // that failed to start or stopped at a cancel, for the owner's dialog and rollups, and is 0
    // again when the run has ended.
    CachingJob(MeshCache& cache, platform::CriticalSection& lock, std::atomic<int32_t>& workers)
        : cache(cache), lock(lock), workers(workers) {}

    // Starts workerCount workers and waits for them. Each keeps its imports to a task arena of
    // one slot, so the run uses the threads it was given. The interrupter hears of the cached
    // meshes of the entries (after each mesh, and when a worker stops at an interrupt) from any
    // worker, never under the cache lock; it is asked before each entry, and each import is
    // handed its WasInterrupted (without the run's progress).
    void Run(ICachingSource& source, platform::Interrupter& interrupter, int workerCount);

private:
    bool Claim(ICachingSource& source, int32_t& index);
    void WorkerLoop(ICachingSource& source, platform::Interrupter& interrupter);
    void ReportCount(ICachingSource& source, platform::Interrupter& interrupter);

    MeshCache& cache;
    platform::CriticalSection& lock;
    std::atomic<int32_t>& workers;
    int32_t nextIndex = 0;  // under lock
};

}  // namespace korvane
