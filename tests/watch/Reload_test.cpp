// A linked object reacting to its files changing on disk.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "host/MainThread.h"
#include "tests/support/FakeImporter.h"
#include "tests/support/KorvaneTestAccess.h"
#include "tests/watch/WatchTestSupport.h"
#include "watch/GetFileWatch.h"

using korvane::GetFileWatch;
using korvane::kNoFile;
using korvane::kNoWatch;
using korvane::LinkedFileWatch;
using korvane::WatchId;

namespace {

class ReloadTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        AddImporter({L"obj"});
    }
    void TearDown() override {
        if (obj) obj->DeleteThis();
        host::RunMainThreadTasks();
        ImportTest::TearDown();
    }
    // Links name and waits until the watcher reads the folder of the watches the object made.
    Korvane& Link(const std::wstring& name) {
        if (!obj) obj = new Korvane(false);
        obj->pblock2->SetValue(kParamFilename, 0, name.c_str());
        // One directory request serves every watch in the folder.
        const LinkedFileWatch::Ids& ids = Access::Watch(*obj).Registered();
        watchtest::WaitForWatches(folder, ids.file != kNoWatch || !ids.files.empty() || !ids.materials.empty() ? 1 : 0);
        return *obj;
    }
    // Runs the main thread's tasks until pred holds or a second has passed.
    template <class Pred>
    bool RunUntil(Pred pred) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host::WaitAndRunMainThreadTasks(20);
        }
        return true;
    }
    // Every id the object holds.
    static std::vector<WatchId> IdsOf(Korvane& k) {
        std::vector<WatchId> ids = Access::Watch(k).Registered().materials;
        ids.insert(ids.end(), Access::Watch(k).Registered().files.begin(), Access::Watch(k).Registered().files.end());
        if (Access::Watch(k).Registered().file != kNoWatch) ids.push_back(Access::Watch(k).Registered().file);
        return ids;
    }
    // The watcher knows none of ids any more: pausing an unknown id fails.
    static void ExpectNoRegistration(const std::vector<WatchId>& ids) {
        for (const WatchId id : ids) EXPECT_FALSE(GetFileWatch()->PauseFile(id)) << "watch " << id << " is still registered";
    }
    // Lets reports that are on their way arrive; for checking that nothing happens.
    void Settle() {
        for (int i = 0; i < 10; ++i) host::WaitAndRunMainThreadTasks(20);
    }
    Korvane* obj = nullptr;
};

TEST_F(ReloadTest, SavingTheLinkedFileReimportsIt) {
    const std::wstring file = Write("take.obj", 3);
    Korvane& k = Link(file);
    ASSERT_NE(Access::Watch(k).Registered().file, kNoWatch);
    ASSERT_EQ(k.mesh.getNumVerts(), 3);
    Write("take.obj", 5);
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    k.ObjectValidity(0);
    EXPECT_EQ(k.mesh.getNumVerts(), 5);
}

TEST_F(ReloadTest, AFileHeldOpenByAReaderReloadsWithoutWaitingForItsClose) {
    const std::wstring file = Write("take.obj", 3);
    Korvane& k = Link(file);
    Write("take.obj", 5);
    // Opened after the save by a program that may be its next writer, and held, writing nothing:
    // as a reader does, or as the count is left when the kernel merges two closes into one.
    const int held = open((folder / "take.obj").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    k.ObjectValidity(0);
    EXPECT_EQ(k.mesh.getNumVerts(), 5);
    EXPECT_FALSE(Access::State(k).LastImport(0).superseded);
    close(held);
}

TEST_F(ReloadTest, AReloadThatRacedAChangeNoCloseFollowsIsReadAgain) {
    const std::wstring file = Write("take.obj", 3);
    Korvane& k = Link(file);
    watchtest::FileUse use(folder);
    Write("take.obj", 5);
    ASSERT_TRUE(use.WaitFor(IN_CLOSE_WRITE, "take.obj"));
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    // The file's mode changes while it is read: no close, no report follows.
    std::thread chmodding([&] {
        ASSERT_TRUE(use.WaitFor(IN_OPEN, "take.obj"));  // the reload's read
        std::filesystem::permissions(folder / "take.obj", std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    });
    k.ObjectValidity(0);
    chmodding.join();
    EXPECT_EQ(k.mesh.getNumVerts(), 3);  // the mesh shown stays
    ASSERT_TRUE(Access::State(k).LastImport(0).superseded);
    EXPECT_EQ(Access::State(k).LastImport(0).next, ImportReport::Next::ReadAgain);
    EXPECT_EQ(k.ImportError(0), L"");  // no failure of the file

    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));  // the retry
    k.ObjectValidity(0);
    EXPECT_EQ(k.mesh.getNumVerts(), 5);
    EXPECT_FALSE(Access::State(k).LastImport(0).superseded);
}

TEST_F(ReloadTest, MonitorFileOffPausesTheWatch) {
    const std::wstring file = Write("take.obj", 3);
    Korvane& k = Link(file);
    k.pblock2->SetValue(kParamMonitorFile, 0, 0);
    Write("take.obj", 4);
    Settle();
    EXPECT_EQ(Access::LastIndex(k), 0);
    k.pblock2->SetValue(kParamMonitorFile, 0, 1);
    Settle();
    EXPECT_EQ(Access::LastIndex(k), 0);  // changes made while paused are not reported afterwards
    Write("take.obj", 6);
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
}

TEST_F(ReloadTest, MonitorFileOffRegistersNothingUntilItTurnsOn) {
    const std::wstring file = Write("take.obj", 3);
    obj = new Korvane(false);
    obj->pblock2->SetValue(kParamMonitorFile, 0, 0);
    obj->pblock2->SetValue(kParamFilename, 0, file.c_str());
    Korvane& k = *obj;
    ASSERT_EQ(Access::LastIndex(k), 0);
    EXPECT_EQ(Access::Watch(k).Registered().file, kNoWatch);
    k.pblock2->SetValue(kParamMonitorFile, 0, 1);
    ASSERT_NE(Access::Watch(k).Registered().file, kNoWatch);
    watchtest::WaitForWatches(folder, 1);
    Write("take.obj", 6);
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    k.ObjectValidity(0);
    EXPECT_EQ(k.mesh.getNumVerts(), 6);
}

// Frames are re-exported in place: the frame on screen shows the saved file, a frame off screen
// loses its cached mesh, and the state tells which file was read again.
TEST_F(ReloadTest, AnEditedFrameOfANumberedSequenceIsShown) {
    const std::wstring first = Write("wave0001.obj", 3);
    Write("wave0002.obj", 4);
    Write("wave0003.obj", 5);
    obj = new Korvane(false);
    obj->pblock2->SetValue(kParamFreeMem, 0, 0);
    Korvane& k = Link(first);
    EXPECT_EQ(Access::Watch(k).Registered().file, kNoWatch);  // no linked-file watch of its own
    ASSERT_EQ(Access::Watch(k).Registered().files.size(), 3u);
    ASSERT_EQ(k.mesh.getNumVerts(), 3);
    Access::Cache(k).PutMesh(1, new Mesh());  // frame 2, cached while it was off screen
    const int32_t reloads = Access::State(k).ReloadCount();

    Write("wave0002.obj", 8);  // off screen: only its cached mesh goes
    ASSERT_TRUE(RunUntil([&] { return Access::State(k).CachedMesh(1) == nullptr; }));
    EXPECT_EQ(Access::LastIndex(k), 0);
    EXPECT_EQ(Access::State(k).ReloadCount(), reloads);

    Write("wave0001.obj", 7);  // on screen: built again at once
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    k.ObjectValidity(0);
    EXPECT_EQ(k.mesh.getNumVerts(), 7);
    EXPECT_EQ(Access::State(k).ReloadCount(), reloads + 1);
    EXPECT_EQ(Access::State(k).ReloadedFile(), Access::State(k).FilePath(0));
}

TEST_F(ReloadTest, AnEditedFileOfAListOnScreenIsShown) {
    Write("a.obj", 3);
    Write("b.obj", 4);
    std::ofstream(folder / "shots.ofl") << "a.obj\nb.obj\n";
    Korvane& k = Link(platform::Utf8ToWide((folder / "shots.ofl").string()));
    ASSERT_EQ(k.mesh.getNumVerts(), 3);
    Write("a.obj", 6);
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    k.ObjectValidity(0);
    EXPECT_EQ(k.mesh.getNumVerts(), 6);
    EXPECT_EQ(Access::State(k).ReloadedFile(), Access::State(k).FilePath(0));
}

TEST_F(ReloadTest, TheFilesOfASequenceAreNotWatchedWithMonitorFileOff) {
    const std::wstring first = Write("wave0001.obj", 3);
    Write("wave0002.obj", 4);
    obj = new Korvane(false);
    obj->pblock2->SetValue(kParamMonitorFile, 0, 0);
    Korvane& k = Link(first);
    EXPECT_TRUE(Access::Watch(k).Registered().files.empty());
    k.pblock2->SetValue(kParamMonitorFile, 0, 1);
    EXPECT_EQ(Access::Watch(k).Registered().files.size(), 2u);
}

// The Reload button reads the files again and the views redraw the frame at once.
TEST_F(ReloadTest, ReloadRedrawsTheCurrentFrameAtOnce) {
    const std::wstring first = Write("wave0001.obj", 3);
    Write("wave0002.obj", 4);
    obj = new Korvane(false);
    obj->pblock2->SetValue(kParamMonitorFile, 0, 0);  // only the button reads again
    Korvane& k = Link(first);
    ASSERT_EQ(k.mesh.getNumVerts(), 3);
    Write("wave0001.obj", 9);
    const int redraws = GetCOREInterface()->RedrawCount();
    k.Reload();
    EXPECT_EQ(k.mesh.getNumVerts(), 9);
    EXPECT_GT(GetCOREInterface()->RedrawCount(), redraws);
}

TEST_F(ReloadTest, ListFileChangeRebuildsWithoutRereadingTheList) {
    Write("a.obj", 3);
    Write("b.obj", 4);
    std::ofstream(folder / "shots.ofl") << "a.obj\nb.obj\n";
    Korvane& k = Link(platform::Utf8ToWide((folder / "shots.ofl").string()));
    ASSERT_NE(Access::Watch(k).Registered().file, kNoWatch);
    std::ofstream(folder / "shots.ofl") << "b.obj\n";
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    EXPECT_EQ(k.Sequence().Count(), 2);
}

TEST_F(ReloadTest, DeletedObjectIgnoresReports) {
    const std::wstring file = Write("take.obj", 3);
    Korvane& k = Link(file);
    k.SetAFlag(Animatable::A_IS_DELETED);
    Write("take.obj", 4);
    Settle();
    EXPECT_EQ(Access::LastIndex(k), 0);
}

TEST_F(ReloadTest, ReactionQueuedForAnObjectThatIsGoneDoesNothing) {
    const std::wstring file = Write("take.obj", 3);
    Korvane& k = Link(file);
    const WatchId id = Access::Watch(k).Registered().file;
    const std::vector<WatchId> ids = IdsOf(k);
    Access::Watch(k).Callback().FileModified(id);  // queued, not yet run
    obj->DeleteThis();
    obj = nullptr;
    host::RunMainThreadTasks();  // must not touch the deleted object
    ExpectNoRegistration(ids);
}

TEST_F(ReloadTest, RemovingTheFolderOfADeletedObjectIsQuiet) {
    std::vector<WatchId> ids;
    for (int round = 0; round < 20; ++round) {
        const std::wstring file = Write("take.obj", 3);
        const std::vector<WatchId> linked = IdsOf(Link(file));
        ASSERT_FALSE(linked.empty());
        ids.insert(ids.end(), linked.begin(), linked.end());
        Write("take.obj", 4);  // a change on its way while the object goes
        obj->DeleteThis();
        obj = nullptr;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    Settle();
    ExpectNoRegistration(ids);
}

TEST_F(ReloadTest, RelinkedObjectLeavesNoWatchBehindWhenDeleted) {
    const std::wstring first = Write("first.obj", 3);
    const std::wstring second = Write("second.obj", 4);
    Korvane& k = Link(first);
    const WatchId firstId = Access::Watch(k).Registered().file;
    ASSERT_NE(firstId, kNoWatch);
    k.pblock2->SetValue(kParamFilename, 0, second.c_str());
    ExpectNoRegistration({firstId});  // the first file's watch went with its link
    std::vector<WatchId> ids = IdsOf(k);
    ids.push_back(firstId);
    obj->DeleteThis();
    obj = nullptr;
    Write("first.obj", 5);  // its callback is gone: the watcher must not call it
    Settle();
    ExpectNoRegistration(ids);
}

TEST_F(ReloadTest, MaterialFilesAreRegisteredOnlyWhileTheyAreMonitored) {
    const std::wstring file = Write("take.obj", 3);
    Korvane& k = Link(file);  // monitorMaterial is off by default
    EXPECT_TRUE(Access::Watch(k).Registered().materials.empty());
    k.pblock2->SetValue(kParamUseSequenceMaterial, 0, 1);
    EXPECT_TRUE(Access::Watch(k).Registered().materials.empty());  // monitorMaterial still off
    k.pblock2->SetValue(kParamMonitorMaterial, 0, 1);
    ASSERT_EQ(Access::Watch(k).Registered().materials.size(), 1u);
    const WatchId id = Access::Watch(k).Registered().materials[0];
    EXPECT_TRUE(GetFileWatch()->ResumeFile(id));
    k.pblock2->SetValue(kParamMonitorMaterial, 0, 0);  // paused, still registered
    ASSERT_EQ(Access::Watch(k).Registered().materials.size(), 1u);
    EXPECT_EQ(Access::Watch(k).Registered().materials[0], id);
}

TEST_F(ReloadTest, SameMaterialFilesKeepTheirWatches) {
    const std::wstring file = Write("take.obj", 3);
    obj = new Korvane(false);
    obj->pblock2->SetValue(kParamUseSequenceMaterial, 0, 1);
    obj->pblock2->SetValue(kParamMonitorMaterial, 0, 1);
    Korvane& k = Link(file);
    ASSERT_EQ(Access::Watch(k).Registered().materials.size(), 1u);
    const WatchId id = Access::Watch(k).Registered().materials[0];
    k.pblock2->SetValue(kParamFilename, 0, file.c_str());  // imports again, same material files
    ASSERT_EQ(Access::Watch(k).Registered().materials.size(), 1u);
    EXPECT_EQ(Access::Watch(k).Registered().materials[0], id);
}

// A link to a file of another folder ends the reading of the folder before, on the real
// system's watches: only what the object links now is watched, and a save in the folder before
// does nothing.
TEST_F(ReloadTest, RelinkingToAnotherFolderStopsWatchingTheFolderBefore) {
    const ScratchFolder otherScratch;
    const std::filesystem::path other = otherScratch.Path() / "other shot";
    std::filesystem::create_directories(other);
    std::ofstream(other / "moved.obj") << 3 << "\n";
    const std::wstring moved = watchtest::Wide(other / "moved.obj");
    Write("a.obj", 3);
    Write("b.obj", 4);
    std::ofstream(folder / "shots.ofl") << "a.obj\nb.obj\n";
    const struct {
        const char* name;
        std::wstring before;
    } cases[] = {
        {"a single file", Write("take.obj", 3)},
        {"an object file list", watchtest::Wide(folder / "shots.ofl")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Korvane& k = Link(c.before);
        ASSERT_NE(Access::Watch(k).Registered().file, kNoWatch);
        k.pblock2->SetValue(kParamFilename, 0, moved.c_str());
        watchtest::WaitForWatches(other, 1);
        watchtest::WaitForWatches(folder, 0);
        const int32_t imports = Access::State(k).ImportCount();
        Write("take.obj", 5);
        std::ofstream(folder / "shots.ofl") << "b.obj\n";
        Settle();
        EXPECT_EQ(Access::State(k).ImportCount(), imports);
        obj->DeleteThis();
        obj = nullptr;
        watchtest::WaitForWatches(other, 0);
    }
}

// A reload reads the list again: a numbered sequence that gained a file before its first is
// watched by the new indices, so a saved file loses its own cached mesh, not its neighbour's.
TEST_F(ReloadTest, AReloadWatchesTheFilesOfTheListItFinds) {
    const std::wstring first = Write("wave0001.obj", 3);
    Write("wave0002.obj", 4);
    Write("wave0003.obj", 5);
    obj = new Korvane(false);
    obj->pblock2->SetValue(kParamFreeMem, 0, 0);
    Korvane& k = Link(first);
    ASSERT_EQ(Access::Watch(k).Registered().files.size(), 3u);
    Write("wave0000.obj", 6);
    k.Reload();
    ASSERT_EQ(k.Sequence().Count(), 4);
    ASSERT_EQ(Access::Watch(k).Registered().files.size(), 4u);
    for (int i = 0; i < 4; ++i) Access::Cache(k).PutMesh(i, new Mesh());
    Write("wave0003.obj", 8);  // index 3 now
    ASSERT_TRUE(RunUntil([&] { return Access::State(k).CachedMesh(3) == nullptr; }));
    Settle();
    EXPECT_NE(Access::State(k).CachedMesh(2), nullptr);
}

// The folder of the linked file is removed while watched and made again with the file in it (a
// sync tool, a checkout): the Reload button watches the file again.
TEST_F(ReloadTest, AReloadWatchesAFolderMadeAgain) {
    const std::wstring file = Write("take.obj", 3);
    Korvane& k = Link(file);
    std::filesystem::remove_all(folder);
    watchtest::WaitForWatches(folder, 0);
    std::filesystem::create_directories(folder);
    Write("take.obj", 4);
    k.Reload();
    EXPECT_EQ(k.mesh.getNumVerts(), 4);
    watchtest::WaitForWatches(folder, 1);
    Write("take.obj", 6);
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    k.ObjectValidity(0);
    EXPECT_EQ(k.mesh.getNumVerts(), 6);
}

// A shot folder as pipelines make it: names with accents, CJK and spaces; the folder is removed,
// renamed and made again while the object links a file in it.
class ShotFolderTest : public ReloadTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::filesystem::path Shot() const { return folder / std::filesystem::u8path(GetParam()); }
    std::filesystem::path Moved() const { return folder / std::filesystem::u8path(std::string(GetParam()) + ".old"); }
    std::wstring WriteInShot(int vertexCount) {
        return Write(std::filesystem::path(std::filesystem::u8path(GetParam()) / "take.obj").string(), vertexCount);
    }
    Korvane& LinkInShot(int vertexCount) {
        std::filesystem::create_directories(Shot());
        const std::wstring file = WriteInShot(vertexCount);
        obj = new Korvane(false);
        obj->pblock2->SetValue(kParamFilename, 0, file.c_str());
        watchtest::WaitForWatches(Shot(), 1);
        EXPECT_EQ(obj->mesh.getNumVerts(), vertexCount);
        return *obj;
    }
    // Runs the main thread's tasks, building whenever a change asked for it, until the mesh has
    // vertexCount vertices.
    bool ShowsEventually(Korvane& k, int vertexCount) {
        return RunUntil([&] {
            if (Access::LastIndex(k) == kNoFile) k.ObjectValidity(0);
            return k.mesh.getNumVerts() == vertexCount;
        });
    }
    // The folder is read by one watch, and its parent, awaited while it was gone, by none.
    void ExpectOneWatch() {
        watchtest::WaitForWatches(Shot(), 1);
        watchtest::WaitForWatches(folder, 0);
    }
};

TEST_P(ShotFolderTest, AFolderRemovedAndMadeAgainReloadsWithoutARelink) {
    Korvane& k = LinkInShot(3);
    std::filesystem::remove_all(Shot());
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));  // the file went with it
    k.ObjectValidity(0);
    EXPECT_NE(k.ImportError(0), L"");
    std::filesystem::create_directory(Shot());
    WriteInShot(4);
    EXPECT_TRUE(ShowsEventually(k, 4));
    EXPECT_EQ(k.ImportError(0), L"");
    WriteInShot(6);  // a save in the folder made again
    EXPECT_TRUE(ShowsEventually(k, 6));
    ExpectOneWatch();
}

TEST_P(ShotFolderTest, AFolderRenamedAwayLosesItsFileUntilItsNameComesBack) {
    Korvane& k = LinkInShot(3);
    std::filesystem::rename(Shot(), Moved());
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    k.ObjectValidity(0);
    EXPECT_NE(k.ImportError(0), L"");  // the linked path holds no file now
    std::ofstream(Moved() / "take.obj") << 8 << "\n";  // saved in the folder renamed away
    Settle();
    EXPECT_NE(Access::LastIndex(k), kNoFile);
    std::filesystem::rename(Moved(), Shot());
    EXPECT_TRUE(ShowsEventually(k, 8));
    EXPECT_EQ(k.ImportError(0), L"");
    ExpectOneWatch();
}

// A render farm writes the file slowly into the folder it made again: the mesh shown is never the
// part written so far.
TEST_P(ShotFolderTest, ASlowWriterInAFolderMadeAgainIsShownOnlyWhole) {
    Korvane& k = LinkInShot(3);
    std::filesystem::remove_all(Shot());
    std::filesystem::create_directory(Shot());
    watchtest::WaitForWatches(Shot(), 1);
    std::thread writer([&] {
        const int fd = open((Shot() / "take.obj").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        for (const char* part : {"1", "2", "\n"}) {
            ASSERT_EQ(write(fd, part, 1), 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        close(fd);
    });
    std::vector<int> shown;
    const bool whole = RunUntil([&] {
        if (Access::LastIndex(k) == kNoFile) k.ObjectValidity(0);
        shown.push_back(k.mesh.getNumVerts());
        return shown.back() == 12;
    });
    writer.join();
    EXPECT_TRUE(whole);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1), 0) << "the first byte was shown as the file";
    ExpectOneWatch();
}

TEST_P(ShotFolderTest, AFolderMadeAgainManyTimesQuicklyShowsTheLastFileAndKeepsOneWatch) {
    Korvane& k = LinkInShot(3);
    for (int round = 1; round <= 15; ++round) {
        std::filesystem::remove_all(Shot());
        std::filesystem::create_directory(Shot());
        WriteInShot(10 + round);
        if (round % 4 == 0) host::WaitAndRunMainThreadTasks(5);
    }
    EXPECT_TRUE(ShowsEventually(k, 25));
    ExpectOneWatch();
}

TEST_P(ShotFolderTest, AnObjectDeletedWhileItsFolderIsGoneLeavesNoWatch) {
    Korvane& k = LinkInShot(3);
    const std::vector<WatchId> ids = IdsOf(k);
    std::filesystem::remove_all(Shot());
    ASSERT_TRUE(RunUntil([&] { return Access::LastIndex(k) == kNoFile; }));
    watchtest::WaitForWatches(folder, 1);  // awaiting the folder
    obj->DeleteThis();
    obj = nullptr;
    watchtest::WaitForWatches(folder, 0);
    std::filesystem::create_directory(Shot());
    WriteInShot(4);
    Settle();
    EXPECT_EQ(watchtest::WatchesOf(Shot()), 0);
    ExpectNoRegistration(ids);
}

INSTANTIATE_TEST_SUITE_P(Names, ShotFolderTest,
                         ::testing::Values("shot", "shot é 01", "ショット 3", " spaced out "));

// A frame saved while a caching run imports it: the mesh the run read before the save is not kept,
// so the next build reads the saved file.
TEST_F(ReloadTest, AFrameSavedWhileTheCachingRunReadsItIsNotCachedAsItWas) {
    const std::wstring first = Write("wave0001.obj", 3);
    for (const char* name : {"wave0002.obj", "wave0003.obj", "wave0004.obj"}) Write(name, 4);
    obj = new Korvane(false);
    obj->pblock2->SetValue(kParamFreeMem, 0, 0);
    Korvane& k = Link(first);
    std::atomic<bool> saved{false};
    FakeImports::whileImporting = [&](const std::wstring& path) {
        if (path.find(L"wave0003") == std::wstring::npos || saved.exchange(true)) return;
        // The save's reaction, on its way while the file as it was is being read.
        Access::CacheOps(k).FileChanged(2);
    };
    k.CacheMeshes();
    FakeImports::whileImporting = nullptr;
    ASSERT_TRUE(saved);
    EXPECT_EQ(Access::State(k).CachedMesh(2), nullptr);
    EXPECT_NE(Access::State(k).CachedMesh(1), nullptr);
    EXPECT_NE(Access::State(k).CachedMesh(3), nullptr);
    Access::CacheOps(k).FileChanged(1);  // after the run: simply gone
    EXPECT_EQ(Access::State(k).CachedMesh(1), nullptr);
    k.CacheMeshes();
    EXPECT_NE(Access::State(k).CachedMesh(2), nullptr);
}

}  // namespace
