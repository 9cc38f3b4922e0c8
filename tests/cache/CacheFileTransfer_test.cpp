// The cache-file reader and writer on a bare mesh cache: what they report and ask while they run,
// what a cancel leaves on disk, and what a read hands back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cache/LoadMeshCache.h"
#include "cache/SaveMeshCache.h"
#include "platform/Text.h"
#include "tests/cache/TestMeshes.h"
#include "tests/support/ScratchFolder.h"

using korvane::LoadMeshCache;
using korvane::MeshCache;
using korvane::MeshCacheLoad;
using korvane::SaveMeshCache;

namespace {

// Keeps every report; interrupts from the cancelAt-th question on (0: never).
class RecordingInterrupter : public platform::Interrupter {
public:
    void Start(const wchar_t*) override { ++starts; }
    void Progress(int64_t done, int64_t total) override {
        if (starts != 1 || ends != 0) ++outsideTheRun;
        reports.push_back(int32_t(done));
        totals.push_back(int32_t(total));
    }
    bool WasInterrupted() override {
        if (starts != 1 || ends != 0) ++outsideTheRun;
        if (++questions == cancelAt) cancelled = true;
        return cancelled;
    }
    void End() override { ++ends; }

    std::vector<int32_t> reports;  // the records done at each report
    std::vector<int32_t> totals;   // of the records announced
    int questions = 0;
    int cancelAt = 0;
    bool cancelled = false;
    int starts = 0, ends = 0, outsideTheRun = 0;
};

class CacheFileTransferTest : public ::testing::Test {
protected:
    std::wstring Path(const std::string& name) const { return platform::Utf8ToWide((scratch.Path() / name).string()); }
    // Entries(2) gives .\mesh0.obj and .\mesh1.obj. The writer gets these strings and the reader
    // must hand back equal ones.
    std::vector<std::wstring> Entries(int n) const {
        std::vector<std::wstring> entries;
        for (int i = 0; i < n; ++i) entries.push_back(L".\\mesh" + std::to_wstring(i) + L".obj");
        return entries;
    }
    // Keeps the order in which the cache walks its meshes, so a comparison with an ascending list
    // checks the order too.
    std::vector<uint64_t> Indices(const MeshCache& cache) const {
        std::vector<uint64_t> indices;
        for (const auto& [index, mesh] : cache.Meshes()) indices.push_back(index);
        return indices;
    }

    ScratchFolder scratch;
    platform::CriticalSection lock;
};

TEST_F(CacheFileTransferTest, WriterCountsOnlyTheRecordsItWritesAndTheReaderGetsThemBack) {
    MeshCache cache;
    for (uint64_t i : {0, 1, 2}) cache.PutMesh(i, MakeMesh(4 + int(i)));
    cache.PutMesh(3, new Mesh());   // no vertices: no record
    cache.PutMesh(7, MakeMesh(4));  // past the entries: no record
    RecordingInterrupter written;
    ASSERT_TRUE(SaveMeshCache(Path("a.kvc"), Path("list.ofl"), Entries(4), cache, lock, written, nullptr));
    EXPECT_EQ(written.reports, (std::vector<int32_t>{2}));  // a step of (3 + 100) / 100 + 1 records
    EXPECT_EQ(written.totals, (std::vector<int32_t>{3}));

    MeshCache back;
    RecordingInterrupter read;
    const MeshCacheLoad result = LoadMeshCache(Path("a.kvc"), back, lock, read, nullptr);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.listRead);
    EXPECT_EQ(result.basePath, Path("list.ofl"));
    EXPECT_EQ(result.entries, Entries(4));
    EXPECT_EQ(Indices(back), (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_EQ(read.reports, (std::vector<int32_t>{2}));
    EXPECT_EQ(read.totals, (std::vector<int32_t>{3}));
    for (const RecordingInterrupter* run : {&written, &read}) {
        EXPECT_EQ(run->starts, 1);
        EXPECT_EQ(run->ends, 1);
        EXPECT_EQ(run->outsideTheRun, 0);
    }
    EXPECT_EQ(back.FindMesh(2)->getNumVerts(), 6);
}

TEST_F(CacheFileTransferTest, ReportsComeEveryStepOfRecords) {
    MeshCache cache;
    for (uint64_t i = 0; i < 250; ++i) cache.PutMesh(i, MakeMesh(3));
    RecordingInterrupter written;
    ASSERT_TRUE(SaveMeshCache(Path("a.kvc"), Path("list.ofl"), Entries(250), cache, lock, written, nullptr));
    // A step is (250 + 100) / 100 + 1 = 4 records.
    ASSERT_EQ(written.reports.size(), 62u);
    EXPECT_EQ(written.reports.front(), 4);
    EXPECT_EQ(written.reports.back(), 248);

    MeshCache back;
    RecordingInterrupter read;
    ASSERT_TRUE(LoadMeshCache(Path("a.kvc"), back, lock, read, nullptr).ok);
    EXPECT_EQ(read.reports, written.reports);
}

TEST_F(CacheFileTransferTest, CancelledSaveKeepsThePreviousFileAndLeavesNoPartial) {
    MeshCache cache;
    for (uint64_t i = 0; i < 5; ++i) cache.PutMesh(i, MakeMesh(3));
    std::ofstream(scratch.Path() / "a.kvc") << "previous";
    // Asked before the first record, before the third, and after the last (a cancel that came
    // while it was written); a step is 2 records, and a cancel in the loop reports.
    const struct {
        int cancelAt;
        std::vector<int32_t> reports;
    } rows[] = {{1, {0}}, {3, {2, 2}}, {6, {2, 4}}};
    for (const auto& [cancelAt, reports] : rows) {
        RecordingInterrupter progress;
        progress.cancelAt = cancelAt;
        // A cancelled save is no failure: it leaves things as they were.
        EXPECT_TRUE(SaveMeshCache(Path("a.kvc"), Path("list.ofl"), Entries(5), cache, lock, progress, nullptr));
        EXPECT_EQ(progress.reports, reports) << cancelAt;
        std::ifstream in(scratch.Path() / "a.kvc");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 1);
    }
}

TEST_F(CacheFileTransferTest, CancelledLoadKeepsTheRecordsReadAndIsNoDamage) {
    MeshCache cache;
    for (uint64_t i = 0; i < 5; ++i) cache.PutMesh(i, MakeMesh(3));
    RecordingInterrupter written;
    ASSERT_TRUE(SaveMeshCache(Path("a.kvc"), Path("list.ofl"), Entries(5), cache, lock, written, nullptr));

    MeshCache back;
    RecordingInterrupter progress;
    progress.cancelAt = 3;
    const MeshCacheLoad result = LoadMeshCache(Path("a.kvc"), back, lock, progress, nullptr);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.listRead);
    EXPECT_EQ(Indices(back), (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(progress.reports, (std::vector<int32_t>{2, 2}));  // the step's, then the cancel's
}

TEST_F(CacheFileTransferTest, ReadOfNoCacheFileHandsBackNoList) {
    std::ofstream(scratch.Path() / "text.kvc") << "not a cache file at all";
    for (const char* name : {"missing.kvc", "text.kvc"}) {
        MeshCache back;
        RecordingInterrupter progress;
        const MeshCacheLoad result = LoadMeshCache(Path(name), back, lock, progress, nullptr);
        EXPECT_FALSE(result.ok) << name;
        EXPECT_FALSE(result.listRead) << name;
        EXPECT_EQ(back.Count(), 0) << name;
    }
}

}  // namespace
