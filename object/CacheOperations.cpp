#include "object/CacheOperations.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "cache/CachingJob.h"
#include "verbose/Verbose.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "platform/SystemInfo.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"

namespace korvane {

CacheOperations::CacheOperations(Owner& o) : owner(o), progress([this](ProgressMode mode) { return CountsFor(mode); }) {}

CacheOperations::~CacheOperations() { *alive = nullptr; }

int32_t CacheOperations::Count() {
    std::lock_guard guard(lock);
    return meshCache.Count();
}

void CacheOperations::Clear() {
    {
        std::lock_guard guard(lock);
        meshCache.Clear();
    }
    lastRunSeconds = 0.0f;
    lastRunCancelled = false;
}

void CacheOperations::FileChanged(int32_t index) {
    std::lock_guard guard(lock);
    meshCache.Remove(index);
    // A worker may be importing the file as it was: what it caches goes when the run ends.
    if (cachingRun) changedDuringRun.insert(index);
}

OperationProgress::Counts CacheOperations::CountsFor(ProgressMode mode) {
    int32_t cached = 0, entries = 0;
    OperationProgress::Counts counts;
    {
        std::lock_guard guard(lock);
        cached = meshCache.Count();
        entries = owner.CachedSequence().Count();
        counts.threads = cachingThreads;
    }
    if (mode == ProgressMode::Caching) counts.done = cached, counts.total = entries;
    if (mode == ProgressMode::LoadingCache) counts.done = fileDone, counts.total = fileTotal;
    // A save counts its records against the whole cache.
    if (mode == ProgressMode::SavingCache) counts.done = fileDone, counts.total = cached;
    return counts;
}

// The object's sequence, dialog and cancel flag as the caching job sees them.
class CacheOperations::CachingAdapter : public ICachingSource, public OperationInterrupter {
public:
    explicit CachingAdapter(CacheOperations& operations) : OperationInterrupter(operations, L"Cancel Caching") {}

    int32_t EntryCount() const override { return operations.owner.CachedSequence().Count(); }
    bool MemoryAllowsCaching() const override { return operations.owner.MemoryAllowsCaching(); }
    bool ImportMesh(int32_t index, Mesh& mesh, MaterialSet& materials, platform::Interrupter& stop) override {
        return operations.owner.ImportForCache(index, mesh, materials, stop);
    }

    // The dialog follows the cache's count, and so does the cache rollup.
    void Progress(int64_t done, int64_t total) override {
        OperationInterrupter::Progress(done, total);
        RefreshRollupsFromWorker();
    }

    // Rollups live on the main thread.
    void RefreshRollupsFromWorker() {
        if (!operations.progress.Dialog()) return;  // quiet mode: no rollups to refresh
        // The posted refresh may run after this adapter, and even its object, is gone.
        host::PostToMainThread([alive = operations.alive] {
            if (CacheOperations* still = *alive) still->owner.CacheCountChanged();
        });
    }
};

void CacheOperations::RunCaching() {
    const auto started = std::chrono::steady_clock::now();
    // processors - 1 workers: the host's main thread keeps the last one.
    const int workerCount = std::max(1, platform::ProcessorCount() - 1);
    CachingAdapter adapter(*this);
    {
        std::lock_guard guard(lock);
        cachingRun = true;
    }
    CachingJob(meshCache, lock, cachingThreads).Run(adapter, adapter, workerCount);
    {
        std::lock_guard guard(lock);
        for (int32_t index : changedDuringRun) meshCache.Remove(index);
        changedDuringRun.clear();
        cachingRun = false;
    }

    lastRunCancelled = adapter.Stopped();
    progress.ClearCancel();
    lastRunSeconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    adapter.RefreshRollupsFromWorker();
}

void CacheOperations::CacheSequence() {
    INode* self = owner.LogNode();
    GetVerbose().Print(1, 0, self, L"%ls", GetStringObject(kStrCachingMeshSequence).c_str());
    lastRunCancelled = false;  // a sequence of one file has nothing to cancel
    if (owner.CachedSequence().Count() > 1) {
        progress.SetMode(ProgressMode::Caching);
        if (GetCOREInterface()->GetQuietMode())
            RunCaching();
        else
            progress.RunModal([this] { RunCaching(); });
        progress.SetMode(ProgressMode::Import);
    }
    LogEnd();
}

void CacheOperations::LogEnd() {
    // A cancelled run says so: its time is no claim that the work was done.
    GetVerbose().Print(1, 0, owner.LogNode(), lastRunCancelled ? L"CANCELED (%.2f seconds)" : L"DONE (%.2f seconds)",
                       lastRunSeconds);
}

bool CacheOperations::RunFileDialog(ProgressMode mode, const std::function<bool()>& work,
                                    const std::function<void()>& beforeWork) {
    const auto started = std::chrono::steady_clock::now();
    progress.SetMode(mode);
    lastRunCancelled = false;  // unless the work, once it runs, is stopped
    bool result = false;  // written on the dialog's thread, read after it is joined
    progress.RunModal([&result, &work] { result = work(); }, beforeWork);
    progress.SetMode(ProgressMode::Import);
    progress.ClearCancel();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    lastRunSeconds = float(elapsed.count() / 1000.0);
    LogEnd();
    return result;
}

void CacheOperations::OperationInterrupter::Start(const wchar_t*) {
    operations.fileDone = 0;
    operations.progress.ResetCount();
}

void CacheOperations::OperationInterrupter::Progress(int64_t done, int64_t total) {
    operations.fileDone = int32_t(done);
    operations.fileTotal = int32_t(total);
    operations.progress.Update(-1);
}

bool CacheOperations::OperationInterrupter::WasInterrupted() {
    operations.progress.CheckEscape(question);
    stopped = operations.progress.CancelRequested();
    return stopped;
}

}  // namespace korvane
