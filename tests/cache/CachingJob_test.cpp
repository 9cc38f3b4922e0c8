// The caching job on its own: a source of generated meshes stands in for the importers, so the
// claims, the cancel and the memory stop can be steered.
#include "cache/CachingJob.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using korvane::CachingJob;
using korvane::ICachingSource;
using korvane::MeshCache;

namespace {

// Entry i imports as a mesh of 3 + i % 5 vertices at x = i; counts every import of each entry.
class GeneratedSource : public ICachingSource {
public:
    // The vector gets its full size here and never grows, because atomics can be neither copied
    // nor moved.
    explicit GeneratedSource(int32_t count) : imports(size_t(count)) {}

    int32_t EntryCount() const override { return int32_t(imports.size()); }
    bool MemoryAllowsCaching() const override { return !memoryAllows || memoryAllows(); }
    bool ImportMesh(int32_t index, Mesh& mesh, MaterialSet& materials, platform::Interrupter& stop) override {
        ++imports[size_t(index)];
        if (tbb::this_task_arena::max_concurrency() != 1) ++importsOutsideOneSlot;
        if (duringImport) duringImport(index);
        // An importer asks as it reads: an interrupted import gives nothing.
        if (stop.WasInterrupted()) {
            ++importsInterrupted;
            return false;
        }
        if (fails && fails(index)) return false;
        mesh.setNumVerts(3 + index % 5);
        for (int v = 0; v < mesh.getNumVerts(); ++v)
            mesh.verts[v] = Point3(float(index), float(v), 0.0f);
        materials.materialIndex = index;
        return true;
    }
    int TotalImports() const {
        int total = 0;
        for (const auto& n : imports) total += n;
        return total;
    }

    std::vector<std::atomic<int>> imports;
    std::atomic<int> importsOutsideOneSlot{0};
    std::atomic<int> importsInterrupted{0};
    std::function<bool()> memoryAllows;
    std::function<bool(int32_t)> fails;
    std::function<void(int32_t)> duringImport;
};

// Counts the reports: a report after a question it answered with true is a worker that stopped.
class CountingInterrupter : public platform::Interrupter {
public:
    void Start(const wchar_t*) override { ++starts; }
    void Progress(int64_t done, int64_t total) override {
        if (done > total || total <= 0) ++badCounts;
        if (std::exchange(stoppingHere, false))
            ++stopped;
        else
            ++cached;
    }
    bool WasInterrupted() override {
        if (cancelled) stoppingHere = true;  // the import's own question is followed by no report
        return cancelled;
    }
    void End() override { ++ends; }

    std::atomic<int> cached{0}, stopped{0}, badCounts{0}, starts{0}, ends{0};
    std::atomic<bool> cancelled{false};

private:
    static thread_local bool stoppingHere;
};
thread_local bool CountingInterrupter::stoppingHere = false;

class CachingJobTest : public ::testing::Test {
protected:
    void Run(GeneratedSource& source, int workerCount) {
        CachingJob(cache, lock, workers).Run(source, progress, workerCount);
    }
    void ExpectCached(int32_t index) {
        const Mesh* mesh = cache.FindMesh(uint64_t(index));
        ASSERT_NE(mesh, nullptr) << index;
        EXPECT_EQ(mesh->getNumVerts(), 3 + index % 5) << index;
        EXPECT_EQ(mesh->verts[0].x, float(index)) << index;
        EXPECT_EQ(cache.CopyMaterials(uint64_t(index)).materialIndex, index) << index;
    }

    MeshCache cache;
    platform::CriticalSection lock;
    std::atomic<int32_t> workers{0};
    CountingInterrupter progress;
};

TEST_F(CachingJobTest, EveryEntryImportedOnceWithAnyWorkerCount) {
    for (const int workerCount : {1, 2, 3, 8, 16}) {
        SCOPED_TRACE(workerCount);
        cache.Clear();
        progress.cached = 0;
        GeneratedSource source(200);
        std::atomic<int> otherCounts{0};  // imports that saw another worker count than the run's
        source.duringImport = [&](int32_t) {
            if (workers != workerCount) ++otherCounts;
        };
        Run(source, workerCount);
        ASSERT_EQ(cache.Count(), 200);
        for (int32_t i = 0; i < 200; ++i) {
            EXPECT_EQ(source.imports[size_t(i)], 1) << i;
            ExpectCached(i);
        }
        EXPECT_EQ(progress.cached, 200);
        EXPECT_EQ(progress.stopped, 0);
        EXPECT_EQ(progress.badCounts, 0);
        EXPECT_EQ(otherCounts, 0);
        EXPECT_EQ(workers, 0);  // a finished run leaves no worker counted
        EXPECT_EQ(source.importsOutsideOneSlot, 0);
    }
    EXPECT_EQ(progress.starts, 5);  // one start and one end per run
    EXPECT_EQ(progress.ends, 5);
}

TEST_F(CachingJobTest, CachedEntriesAreNotImportedAgain) {
    GeneratedSource source(30);
    // This caches 0, 3, ... 27, ten of the thirty entries, which leaves twenty to import.
    for (int32_t i = 0; i < 30; i += 3) cache.PutMesh(uint64_t(i), new Mesh());
    Run(source, 4);
    EXPECT_EQ(cache.Count(), 30);
    for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(source.imports[size_t(i)], i % 3 == 0 ? 0 : 1) << i;
    Run(source, 4);  // nothing left to do
    EXPECT_EQ(source.TotalImports(), 20);
}

TEST_F(CachingJobTest, FailedImportsStayUncachedAndAreTriedOnce) {
    GeneratedSource source(40);
    // Entries 1, 5, ... 37 fail, ten in all, so thirty of the forty are cached.
    source.fails = [](int32_t index) { return index % 4 == 1; };
    Run(source, 3);
    EXPECT_EQ(cache.Count(), 30);
    EXPECT_EQ(progress.cached, 30);
    for (int32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(source.imports[size_t(i)], 1) << i;
        EXPECT_EQ(cache.FindMesh(uint64_t(i)) == nullptr, i % 4 == 1) << i;
    }
}

TEST_F(CachingJobTest, CancelStopsEachWorkerWithinOneEntry) {
    for (const int workerCount : {1, 4, 8}) {
        SCOPED_TRACE(workerCount);
        cache.Clear();
        progress.stopped = 0;
        progress.cancelled = false;
        GeneratedSource source(2000);
        constexpr int kCancelAt = 10;
        std::atomic<int> started{0};
        source.duringImport = [&](int32_t) {
            if (++started == kCancelAt) progress.cancelled = true;
        };
        Run(source, workerCount);
        // The import that cancels and at most one running in each other worker.
        EXPECT_GE(source.TotalImports(), kCancelAt);
        EXPECT_LE(source.TotalImports(), kCancelAt + workerCount - 1);
        EXPECT_EQ(progress.stopped, workerCount);
        EXPECT_GE(source.importsInterrupted, 1);  // at least the import during which it came
        EXPECT_EQ(workers, 0);
        for (const auto& [index, mesh] : cache.Meshes()) ExpectCached(int32_t(index));
    }
}

TEST_F(CachingJobTest, MemoryRuleStopsCaching) {
    GeneratedSource refused(50);
    refused.memoryAllows = [] { return false; };
    Run(refused, 4);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(refused.TotalImports(), 0);

    // The rule is asked at each claim: one worker stops at the first refusal.
    GeneratedSource limited(50);
    // With six meshes cached the seventh claim passes; with seven, 7 < 7 is false and the worker
    // stops.
    limited.memoryAllows = [this] { return cache.Count() < 7; };
    Run(limited, 1);
    EXPECT_EQ(cache.Count(), 7);
    EXPECT_EQ(limited.TotalImports(), 7);
    // The single worker claims entries in ascending order, so the seven cached ones are 0 to 6.
    for (int32_t i = 0; i < 7; ++i) ExpectCached(i);
}

TEST_F(CachingJobTest, TheLockIsFreeWhileAnImportRuns) {
    GeneratedSource source(3);
    std::atomic<int> lockTaken{0};
    source.duringImport = [&](int32_t) {
        // The try comes from a second thread, because a lock that lets its owner in again would
        // tell nothing when tried from the importing thread.
        std::thread other([&] {
            if (lock.TryEnter()) {
                ++lockTaken;
                lock.Leave();
            }
        });
        // Joining here keeps the import running until the try is over.
        other.join();
    };
    Run(source, 1);
    EXPECT_EQ(lockTaken, 3);
    EXPECT_EQ(cache.Count(), 3);
}

}  // namespace
