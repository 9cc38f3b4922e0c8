#include "cache/CachingJob.h"

#include <tbb/task_arena.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/Thread.h"

namespace korvane {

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

namespace {

// What an import of the run is handed: the run's stop, not its count of files.
class StopOnly : public platform::Interrupter {
public:
    explicit StopOnly(platform::Interrupter& run) : run(run) {}
    bool WasInterrupted() override { return run.WasInterrupted(); }

private:
    platform::Interrupter& run;
};

}  // namespace

void CachingJob::ReportCount(ICachingSource& source, platform::Interrupter& interrupter) {
    int64_t cached = 0, entries = 0;
    {
        std::lock_guard guard(lock);
        cached = cache.Count();
        entries = source.EntryCount();
    }
    interrupter.Progress(cached, entries);
}

void CachingJob::WorkerLoop(ICachingSource& source, platform::Interrupter& interrupter) {
    // The importers parse in parallel; a worker keeps its imports to its own thread.
    tbb::task_arena ownThread(1);
    int32_t index = -1;
    while (Claim(source, index)) {
        if (interrupter.WasInterrupted()) {
            --workers;
            ReportCount(source, interrupter);
            return;
        }
        auto mesh = std::make_unique<Mesh>();
        MaterialSet materials;
        StopOnly stop(interrupter);
        const bool imported =
            ownThread.execute([&] { return source.ImportMesh(index, *mesh, materials, stop); });
        if (!imported) continue;
        {
            std::lock_guard guard(lock);
            cache.PutMesh(uint64_t(index), mesh.release());
            cache.PutMaterials(uint64_t(index), materials);
        }
        ReportCount(source, interrupter);
    }
}

void CachingJob::Run(ICachingSource& source, platform::Interrupter& interrupter, int workerCount) {
    interrupter.Start(L"Caching");
    {
        std::lock_guard guard(lock);
        nextIndex = 0;
    }
    workers = workerCount;
    std::vector<std::unique_ptr<platform::Thread>> threads;
    for (int i = 0; i < workerCount; ++i) {
        auto thread =
            std::make_unique<platform::Thread>([&] { WorkerLoop(source, interrupter); });
        if (thread->IsStarted())
            threads.push_back(std::move(thread));
        else
            --workers;  // the run goes on with fewer
    }
    for (auto& thread : threads) thread->Wait(platform::kInfinite);
    workers = 0;  // the run is over; the owner's rollups go by this
    interrupter.End();
}

}  // namespace korvane
