#include "cache/CachingJob.h"

#include <tbb/task_arena.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/Thread.h"

// The next uncached index; false when the worker is to end. The lock is held for map look-ups only.
bool CachingJob::Claim(ICachingSource& source, int32_t& index) {
    std::lock_guard guard(lock);
    const int32_t n = source.EntryCount();
    if (nextIndex >= n || cache.Count() >= n) return false;
    for (int32_t i = nextIndex; i < n; ++i) {
        if (cache.FindMesh(uint64_t(i))) continue;
        index = i;
        nextIndex = i + 1;
        return source
            .MemoryAllowsCaching();  // under memory pressure the index is claimed, not imported
    }
    return false;
}

void CachingJob::WorkerLoop(ICachingSource& source, ICachingProgress& progress,
                            ICancelToken& cancel) {
    // The importers parse in parallel; a worker keeps its imports to its own thread.
    tbb::task_arena ownThread(1);
    int32_t index = -1;
    while (Claim(source, index)) {
        if (cancel.Cancelled()) {
            --workers;
            progress.WorkerStopped();
            return;
        }
        auto mesh = std::make_unique<Mesh>();
        MaterialSet materials;
        const bool imported =
            ownThread.execute([&] { return source.ImportMesh(index, *mesh, materials); });
        if (!imported) continue;
        {
            std::lock_guard guard(lock);
            cache.PutMesh(uint64_t(index), mesh.release());
            cache.PutMaterials(uint64_t(index), materials);
        }
        progress.MeshCached();
    }
}

void CachingJob::Run(ICachingSource& source, ICachingProgress& progress, ICancelToken& cancel,
                     int workerCount) {
    {
        std::lock_guard guard(lock);
        nextIndex = 0;
    }
    workers = workerCount;
    std::vector<std::unique_ptr<platform::Thread>> threads;
    for (int i = 0; i < workerCount; ++i) {
        auto thread =
            std::make_unique<platform::Thread>([&] { WorkerLoop(source, progress, cancel); });
        if (thread->IsStarted())
            threads.push_back(std::move(thread));
        else
            --workers;  // the run goes on with fewer
    }
    for (auto& thread : threads) thread->Wait(platform::kInfinite);
    workers = 0;  // the run is over; the owner's rollups go by this
}
