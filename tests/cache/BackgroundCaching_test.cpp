// Background caching of real OBJ sequences through the OBJ importer plug-in, quiet and under the
// dialog: counts, order, cancel and the memory stop.
#include <sched.h>

#include <chrono>
#include <thread>

#include "host/MainThread.h"
#include "tests/cache/CacheTestSupport.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::ProgressMode;

namespace {

// The OBJ importer, loaded once and kept to the end: the host's class directory outlives it.
bool LoadObjImporter() {
    static PluginLoader* loader = new PluginLoader();
    static const bool loaded = loader->LoadFile(std::string(KORVANE_PLUGIN_DIR) + "/obj.dli");
    return loaded;
}

// Runs the calling thread (and the threads it starts) on the first count processors.
class Affinity {
public:
    explicit Affinity(int count) {
        sched_getaffinity(0, sizeof before, &before);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, added = 0; cpu < CPU_SETSIZE && added < count; ++cpu)
            if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &set), ++added;
        sched_setaffinity(0, sizeof set, &set);
    }
    ~Affinity() { sched_setaffinity(0, sizeof before, &before); }

private:
    cpu_set_t before;
};

class BackgroundCachingTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        if (!LoadObjImporter()) GTEST_SKIP() << "obj.dli not found in " << KORVANE_PLUGIN_DIR;
    }
    // A numbered sequence of count OBJ files (file i has 3 + i % 5 vertices), linked with the cache on.
    Korvane& Sequence(int count) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "shot%04d.obj", i + 1);
            WriteObj(folder / name, 3 + i % 5, float(i));
        }
        GetCOREInterface()->SetQuietMode(true);
        object = new Korvane(false);
        object->pblock2->SetValue(kParamFreeMem, 0, 0);
        object->pblock2->SetValue(kParamFilename, 0, Path("shot0001.obj").c_str());
        GetCOREInterface()->SetQuietMode(false);
        EXPECT_EQ(object->Sequence().Count(), count);
        return *object;
    }
    void ExpectEveryFileCached(Korvane& k) {
        ASSERT_EQ(k.CachedCount(), k.Sequence().Count());
        for (int i = 0; i < k.Sequence().Count(); ++i) {
            const Mesh* m = Access::State(k).CachedMesh(i);
            ASSERT_NE(m, nullptr) << i;
            EXPECT_EQ(m->getNumVerts(), 3 + i % 5) << i;
            EXPECT_EQ(m->verts[0].x, float(i)) << i;
        }
    }
};

TEST_F(BackgroundCachingTest, QuietRunCachesEveryFile) {
    Korvane& k = Sequence(40);
    GetCOREInterface()->SetQuietMode(true);
    k.CacheMeshes();
    ExpectEveryFileCached(k);
    EXPECT_EQ(progress->modalRuns, 0);
    EXPECT_TRUE(listener->Lines().empty());  // quiet: no log
    EXPECT_EQ(Access::Progress(k).Mode(), ProgressMode::Import);
}

TEST_F(BackgroundCachingTest, DialogRunCountsFromTheCachedOnes) {
    Korvane& k = Sequence(100);
    Access::Cache(k).Clear();
    for (int i = 0; i < 30; ++i) Access::Cache(k).PutMesh(i * 3, MakeMesh(3, float(i * 3)));
    Affinity oneWorker(2);
    k.CacheMeshes();
    ASSERT_EQ(progress->modalRuns, 1);
    const auto counts = progress->dialog->Texts(IDC_PROGRESS_COUNT);
    ASSERT_EQ(counts.size(), 71u);  // "0 of 0" and one per import
    EXPECT_EQ(counts.front(), L"0 of 0");
    EXPECT_EQ(counts[1], L"31 of 100");
    EXPECT_EQ(counts.back(), L"100 of 100");
    EXPECT_EQ(progress->dialog->Last(IDC_PROGRESS_TITLE), L"Caching Mesh Sequence... ");
    EXPECT_EQ(progress->dialog->color, 0x0067913Eu);
    EXPECT_EQ(k.CachedCount(), 100);
    EXPECT_EQ(LogLines().front(), L"Caching Mesh Sequence... ");
    EXPECT_EQ(LogLines().back().substr(0, 6), L"DONE (");
}

TEST_F(BackgroundCachingTest, OneWorkerImportsInAscendingOrder) {
    Korvane& k = Sequence(12);
    Access::Cache(k).Clear();
    Affinity oneWorker(1);
    k.CacheMeshes();
    const auto counts = progress->dialog->Texts(IDC_PROGRESS_COUNT);
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_EQ(counts[i], std::to_wstring(i) + L" of 12");
    ExpectEveryFileCached(k);
}

TEST_F(BackgroundCachingTest, SecondRunFindsNothingToDo) {
    Korvane& k = Sequence(10);
    k.CacheMeshes();
    ExpectEveryFileCached(k);
    k.CacheMeshes();
    EXPECT_EQ(progress->dialog->Texts(IDC_PROGRESS_COUNT), std::vector<std::wstring>{L"0 of 0"});
}

// The cancel comes from a confirmed Escape once five files are counted, which the workers ask
// for between files: the run stops while most of the sequence is still to do, however fast the
// workers are.
TEST_F(BackgroundCachingTest, CancelKeepsWhatWasCached) {
    Korvane& k = Sequence(200);
    Access::Cache(k).Clear();
    struct Keys : IKeyStateService {
        RecordingProgressService* progress = nullptr;
        bool IsKeyDown(int key) override {
            return key == VK_ESCAPE && progress->dialog && progress->dialog->Texts(IDC_PROGRESS_COUNT).size() > 5;
        }
    };
    auto keys = std::make_unique<Keys>();
    keys->progress = progress;
    GetHostServices().SetKeyState(std::move(keys));
    boxes->answer = IDYES;
    k.CacheMeshes();
    GetHostServices().SetKeyState(nullptr);
    const int cached = k.CachedCount();
    EXPECT_GE(cached, 5);
    EXPECT_LT(cached, 200);
    EXPECT_FALSE(Access::Progress(k).CancelRequested());
    EXPECT_EQ(progress->dialog->Last(IDC_PROGRESS_CANCELING).substr(0, 10), L"canceling ");
    for (const auto& [index, mesh] : Access::Cache(k).Meshes()) EXPECT_EQ(mesh->verts[0].x, float(index));
    // A new run imports only what is missing.
    k.CacheMeshes();
    ExpectEveryFileCached(k);
}

// A caching dialog closed while its work runs (Escape, the window's close button) stops the run,
// which keeps what it has cached; the work never reaches the dialog that is gone.
TEST_F(BackgroundCachingTest, ADialogClosedWhileCachingStopsTheRunAndKeepsWhatItCached) {
    Korvane& k = Sequence(200);
    Access::Cache(k).Clear();
    int cachedAtClose = -1;
    progress->closeAtStart = [&] { cachedAtClose = k.CachedCount(); };
    k.CacheMeshes();
    progress->closeAtStart = nullptr;
    EXPECT_GE(cachedAtClose, 0);
    EXPECT_GE(k.CachedCount(), cachedAtClose);
    EXPECT_FALSE(k.CachingRuns());
    EXPECT_FALSE(Access::Progress(k).CancelRequested());
    EXPECT_EQ(Access::Progress(k).Dialog(), nullptr);
    for (const auto& [index, mesh] : Access::Cache(k).Meshes()) EXPECT_EQ(mesh->verts[0].x, float(index));
    k.CacheMeshes();  // a new run imports what is missing
    ExpectEveryFileCached(k);
}

// Cancel pressed as the dialog opens, before its timer starts the workers: the run stops before
// its first import, the cache keeps what it had, and the log says it was cancelled.
TEST_F(BackgroundCachingTest, ACancelBeforeTheWorkersStartStopsTheRun) {
    Korvane& k = Sequence(30);
    Access::Cache(k).Clear();
    for (int i = 0; i < 3; ++i) Access::Cache(k).PutMesh(i * 7, MakeMesh(3 + i * 7 % 5, float(i * 7)));
    const int32_t imports = Access::State(k).ImportCount();
    progress->cancelBeforeWork = true;
    k.CacheMeshes();
    progress->cancelBeforeWork = false;
    EXPECT_EQ(progress->modalRuns, 1);
    EXPECT_EQ(Access::State(k).ImportCount(), imports);
    EXPECT_EQ(k.CachedCount(), 3);
    EXPECT_NE(Access::State(k).CachedMesh(7), nullptr);
    EXPECT_FALSE(Access::Progress(k).CancelRequested());
    EXPECT_EQ(LogLines().back().substr(0, 10), L"CANCELED (");
    k.CacheMeshes();  // the next run is not cancelled
    ExpectEveryFileCached(k);
    EXPECT_EQ(LogLines().back().substr(0, 6), L"DONE (");
}

// The program quits while a caching run goes on (its dialog ends first) and the scene goes before
// the main thread runs what the workers posted: the rollup refreshes of the object find it gone.
TEST_F(BackgroundCachingTest, RefreshesPostedByARunWhoseObjectIsGoneDoNothing) {
    Korvane& k = Sequence(200);
    Access::Cache(k).Clear();
    Affinity oneWorker(2);
    progress->closeAtStart = [&] {
        // The one worker has cached a second mesh, so the refresh for the first is on its way,
        // before the dialog ends.
        for (int i = 0; i < 10000 && k.CachedCount() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    k.CacheMeshes();
    progress->closeAtStart = nullptr;
    ASSERT_GE(k.CachedCount(), 2);
    object->DeleteThis();
    object = nullptr;
    EXPECT_GT(host::RunMainThreadTasks(), 0);
}

// A single import in progress stops at the importer's next report: in quiet mode, where no dialog
// has a Cancel button, at Escape (the command line's interrupt); under the dialog, whose window
// around one import has no Cancel either, not at Escape; in both at the host's program stop (the
// command line's interrupt again).
TEST_F(BackgroundCachingTest, AnImportInProgressStopsAtEscapeWhenQuietAndAtTheHostsStopUnderTheDialog) {
    Korvane& k = Sequence(2);
    struct Keys : IKeyStateService {
        bool escape = false;
        bool IsKeyDown(int key) override { return key == VK_ESCAPE && escape; }
    };
    auto owned = std::make_unique<Keys>();
    Keys& keys = *owned;
    GetHostServices().SetKeyState(std::move(owned));
    struct Stop : platform::Interrupter {
        std::atomic<bool> raised{false};
        bool WasInterrupted() override { return raised; }
    } hostStop;
    GetHostServices().SetProgramStop(&hostStop);
    const struct {
        bool quiet, escape, hostStop, stops;
    } cases[] = {
        {true, true, false, true},
        {true, false, true, true},
        {false, true, false, false},
        {false, false, true, true},
        {false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.quiet ? "quiet" : "dialog") + (c.escape ? ", Escape" : "") +
                     (c.hostStop ? ", the host's stop" : ""));
        GetCOREInterface()->SetQuietMode(c.quiet);
        keys.escape = c.escape;
        hostStop.raised = c.hostStop;
        MaterialSet set;
        bool callerOwns = false;
        const int32_t imports = Access::State(k).ImportCount();
        Mesh* mesh = Access::ImportFile(k, 0, set, callerOwns);
        EXPECT_EQ(Access::State(k).ImportCount(), imports + 1);  // the importer ran
        EXPECT_EQ(mesh == nullptr, c.stops);
        if (callerOwns) delete mesh;
        EXPECT_FALSE(Access::Progress(k).CancelRequested());
        EXPECT_TRUE(Access::State(k).LastImport(0).error.empty());  // a cancel says nothing of the file
    }
    GetHostServices().SetProgramStop(nullptr);
    GetHostServices().SetKeyState(nullptr);
}

TEST_F(BackgroundCachingTest, MemoryBelowTheLimitStopsEveryWorker) {
    Korvane& k = Sequence(20);
    Access::Cache(k).Clear();
    k.pblock2->SetValue(kParamFreeMem, 0, 3);
    platform::SetMemoryStatusOverride(platform::MemoryStatus{2ull << 30, 16ull << 30});
    Access::LastRunSeconds(k) = -1.0f;
    k.CacheMeshes();
    EXPECT_EQ(k.CachedCount(), 0);
    EXPECT_GE(Access::State(k).LastRunSeconds(), 0.0f);
}

TEST_F(BackgroundCachingTest, SingleFileIsNotCached) {
    WriteObj(folder / "one.obj", 4);
    object = new Korvane(false);
    object->pblock2->SetValue(kParamFilename, 0, Path("one.obj").c_str());
    listener->lines.clear();
    object->CacheMeshes();
    EXPECT_EQ(object->CachedCount(), 0);
    EXPECT_EQ(progress->modalRuns, 0);
    EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(BackgroundCachingTest, SavedCacheLoadsIntoAnotherObject) {
    Korvane& k = Sequence(15);
    k.CacheMeshes();
    ASSERT_TRUE(k.SaveCache(Path("all.kvc")));
    Korvane* other = new Korvane(false);
    EXPECT_TRUE(other->LoadCache(Path("all.kvc")));
    EXPECT_EQ(other->Sequence().Count(), 15);
    EXPECT_EQ(other->CachedCount(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Access::State(*other).CachedMesh(i)->verts.back().x, Access::State(k).CachedMesh(i)->verts.back().x);
    EXPECT_EQ(other->pblock2->GetAssetUser(kParamFilename).GetFileName(), Path("shot0001.obj"));
    other->DeleteThis();
}

}  // namespace
