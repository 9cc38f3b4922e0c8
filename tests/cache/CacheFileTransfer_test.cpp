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

namespace {

// Keeps every count and report; cancels at the cancelAt-th question (0: never).
class RecordingFileProgress : public ICacheFileProgress {
public:
    void Count(int32_t done, int32_t total) override { counts.emplace_back(done, total); }
    void Report() override { reports.push_back(counts.empty() ? -1 : counts.back().first); }
    bool AskCancel() override {
        if (++questions == cancelAt) cancelled = true;
        return cancelled;
    }
    bool CancelRequested() override { return cancelled; }

    std::vector<std::pair<int32_t, int32_t>> counts;
    std::vector<int32_t> reports;  // the records done at each report
    int questions = 0;
    int cancelAt = 0;
    bool cancelled = false;
};

class CacheFileTransferTest : public ::testing::Test {
protected:
    std::wstring Path(const std::string& name) const { return platform::Utf8ToWide((scratch.Path() / name).string()); }
    std::vector<std::wstring> Entries(int n) const {
        std::vector<std::wstring> entries;
        for (int i = 0; i < n; ++i) entries.push_back(L".\\mesh" + std::to_wstring(i) + L".obj");
        return entries;
    }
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
    RecordingFileProgress written;
    ASSERT_TRUE(SaveMeshCache(Path("a.kvc"), Path("list.ofl"), Entries(4), cache, lock, written, nullptr));
    const std::vector<std::pair<int32_t, int32_t>> counted = {{0, 3}, {1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(written.counts, counted);
    EXPECT_EQ(written.reports, (std::vector<int32_t>{2}));  // a step of (3 + 100) / 100 + 1 records

    MeshCache back;
    RecordingFileProgress read;
    const MeshCacheLoad result = LoadMeshCache(Path("a.kvc"), back, lock, read, nullptr);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.listRead);
    EXPECT_EQ(result.basePath, Path("list.ofl"));
    EXPECT_EQ(result.entries, Entries(4));
    EXPECT_EQ(Indices(back), (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_EQ(read.counts.back(), (std::pair<int32_t, int32_t>{3, 3}));
    EXPECT_EQ(back.FindMesh(2)->getNumVerts(), 6);
}

TEST_F(CacheFileTransferTest, ReportsComeEveryStepOfRecords) {
    MeshCache cache;
    for (uint64_t i = 0; i < 250; ++i) cache.PutMesh(i, MakeMesh(3));
    RecordingFileProgress written;
    ASSERT_TRUE(SaveMeshCache(Path("a.kvc"), Path("list.ofl"), Entries(250), cache, lock, written, nullptr));
    // A step is (250 + 100) / 100 + 1 = 4 records.
    ASSERT_EQ(written.reports.size(), 62u);
    EXPECT_EQ(written.reports.front(), 4);
    EXPECT_EQ(written.reports.back(), 248);

    MeshCache back;
    RecordingFileProgress read;
    ASSERT_TRUE(LoadMeshCache(Path("a.kvc"), back, lock, read, nullptr).ok);
    EXPECT_EQ(read.reports, written.reports);
}

TEST_F(CacheFileTransferTest, CancelledSaveKeepsThePreviousFileAndLeavesNoPartial) {
    MeshCache cache;
    for (uint64_t i = 0; i < 5; ++i) cache.PutMesh(i, MakeMesh(3));
    std::ofstream(scratch.Path() / "a.kvc") << "previous";
    // Asked before the first record and before the third; a step is 2 records, and a cancel reports.
    const struct {
        int cancelAt;
        std::vector<int32_t> reports;
    } rows[] = {{1, {0}}, {3, {2, 2}}};
    for (const auto& [cancelAt, reports] : rows) {
        RecordingFileProgress progress;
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
    RecordingFileProgress written;
    ASSERT_TRUE(SaveMeshCache(Path("a.kvc"), Path("list.ofl"), Entries(5), cache, lock, written, nullptr));

    MeshCache back;
    RecordingFileProgress progress;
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
        RecordingFileProgress progress;
        const MeshCacheLoad result = LoadMeshCache(Path(name), back, lock, progress, nullptr);
        EXPECT_FALSE(result.ok) << name;
        EXPECT_FALSE(result.listRead) << name;
        EXPECT_EQ(back.Count(), 0) << name;
    }
}

}  // namespace
