// The object's linked-file watch on its own: an owner that records what it is told, real files
// and the process's watcher.
#include "object/LinkedFileWatch.h"

#include <algorithm>

#include "host/MainThread.h"
#include "tests/watch/WatchTestSupport.h"
#include "watch/GetFileWatch.h"

using korvane::FileSequence;
using korvane::GetFileWatch;
using korvane::kNoWatch;
using korvane::LinkedFileWatch;
using korvane::ReloadCheck;
using korvane::WatchId;

namespace {

using namespace watchtest;

class RecordingOwner : public LinkedFileWatch::Owner {
public:
    const FileSequence& WatchedSequence() const override { return sequence; }
    std::wstring LinkedFileName() const override { return linked; }
    bool MonitorFile() const override { return monitorFile; }
    bool Gone() const override { return gone; }
    void LinkedFileChanged() override { ++linkedChanges; }
    void MaterialFilesChanged() override { ++materialChanges; }
    void SequenceFileChanged(int32_t index) override { changedFiles.push_back(index); }

    FileSequence sequence;
    std::wstring linked;
    bool monitorFile = true;
    bool gone = false;
    int linkedChanges = 0, materialChanges = 0;
    std::vector<int32_t> changedFiles;
};

class LinkedFileWatchTest : public ::testing::Test {
protected:
    void TearDown() override { host::RunMainThreadTasks(); }
    // Links the single file name (written first) and renews the watch for it.
    void Link(const std::string& name) {
        Save(folder / name, kChunks);
        owner.linked = Wide(folder / name);
        owner.sequence.SetList(owner.linked, {owner.linked});
        watch.Renew();
    }
    // Runs the main thread's tasks until pred holds or ten seconds have passed.
    template <class Pred>
    bool RunUntil(Pred pred) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host::WaitAndRunMainThreadTasks(20);
        }
        return true;
    }
    void Settle() {
        for (int i = 0; i < 10; ++i) host::WaitAndRunMainThreadTasks(20);
    }
    TempFolder temp;
    fs::path folder = temp.Make("shot");
    RecordingOwner owner;
    LinkedFileWatch watch{owner};
};

TEST_F(LinkedFileWatchTest, ASaveOfTheLinkedFileTellsTheOwnerOnce) {
    Link("take.obj");
    ASSERT_NE(watch.Registered().file, kNoWatch);
    WaitForWatches(folder, 1);
    Save(folder / "take.obj", kChunks);
    ASSERT_TRUE(RunUntil([&] { return owner.linkedChanges == 1; }));
    Settle();
    EXPECT_EQ(owner.linkedChanges, 1);
    EXPECT_EQ(owner.materialChanges, 0);
}

TEST_F(LinkedFileWatchTest, NothingIsRegisteredWhileMonitorFileIsOff) {
    owner.monitorFile = false;
    Link("take.obj");
    EXPECT_EQ(watch.Registered().file, kNoWatch);
    owner.monitorFile = true;
    watch.ApplyMonitorFile();
    EXPECT_NE(watch.Registered().file, kNoWatch);
}

TEST_F(LinkedFileWatchTest, ANewListRemovesTheEarlierWatchAndIgnoresItsReactions) {
    Link("first.obj");
    const WatchId first = watch.Registered().file;
    Link("second.obj");
    ASSERT_NE(watch.Registered().file, first);
    EXPECT_FALSE(GetFileWatch()->PauseFile(first));  // the watcher holds it no more
    watch.React(first);  // a reaction queued before the new list
    EXPECT_EQ(owner.linkedChanges, 0);
}

// The folders of the list before are read no more (the system's watches on them go), those of the
// new list are: the watches follow what the object links, not what it linked.
TEST_F(LinkedFileWatchTest, ANewListInAnotherFolderEndsTheWatchOfTheFolderBefore) {
    Link("take.obj");
    WaitForWatches(folder, 1);
    const fs::path other = temp.Make("später shot 日本");
    Save(other / "take.obj", kChunks);
    owner.linked = Wide(other / "take.obj");
    owner.sequence.SetList(owner.linked, {owner.linked});
    watch.Renew();
    WaitForWatches(other, 1);
    WaitForWatches(folder, 0);
    Save(folder / "take.obj", kChunks);
    Save(other / "take.obj", kChunks);
    ASSERT_TRUE(RunUntil([&] { return owner.linkedChanges == 1; }));
    Settle();
    EXPECT_EQ(owner.linkedChanges, 1);
}

TEST_F(LinkedFileWatchTest, RelinkingTheSameFileKeepsItsWatch) {
    Link("take.obj");
    const WatchId id = watch.Registered().file;
    WaitForWatches(folder, 1);
    watch.Renew();
    EXPECT_EQ(watch.Registered().file, id);
    EXPECT_TRUE(GetFileWatch()->PauseFile(id));
    EXPECT_TRUE(GetFileWatch()->ResumeFile(id));
    Save(folder / "take.obj", kChunks);
    ASSERT_TRUE(RunUntil([&] { return owner.linkedChanges == 1; }));
}

TEST_F(LinkedFileWatchTest, AnOwnerThatIsGoneIsToldNothing) {
    Link("take.obj");
    owner.gone = true;
    watch.React(watch.Registered().file);
    EXPECT_EQ(owner.linkedChanges, 0);
}

TEST_F(LinkedFileWatchTest, DestroyedItLeavesNoRegistration) {
    std::vector<WatchId> ids;
    {
        LinkedFileWatch own(owner);
        Save(folder / "take.obj", kChunks);
        owner.linked = Wide(folder / "take.obj");
        owner.sequence.SetList(owner.linked, {owner.linked});
        own.Renew();
        ids.push_back(own.Registered().file);
        Save(folder / "other.obj", kChunks);
        owner.linked = Wide(folder / "other.obj");
        owner.sequence.SetList(owner.linked, {owner.linked});
        own.Renew();
        ids.push_back(own.Registered().file);
    }
    ASSERT_EQ(ids.size(), 2u);
    WaitForWatches(folder, 0);
    for (const WatchId id : ids) EXPECT_FALSE(GetFileWatch()->PauseFile(id)) << id;
}

TEST_F(LinkedFileWatchTest, OnlyAReloadAChangeAskedForIsChecked) {
    Link("take.obj");
    WaitForWatches(folder, 1);
    EXPECT_FALSE(watch.CheckBeforeReload(0));  // no change asked for it
    watch.React(watch.Registered().file);
    EXPECT_FALSE(watch.CheckBeforeReload(1));  // not the linked file; the request is used up
    watch.React(watch.Registered().file);
    const std::optional<ReloadCheck> check = watch.CheckBeforeReload(0);
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->MayRead());
}

// A change that no close follows is read again after a delay that doubles, eight times at most.
TEST_F(LinkedFileWatchTest, AReadSetAsideWithoutACloseIsTriedAgainAFewTimes) {
    Link("take.obj");
    ReloadCheck noClose;  // nothing under way and no report since the first question
    std::vector<ImportReport::Next> nexts;
    for (int i = 0; i < 9; ++i) {
        const int before = owner.linkedChanges;
        nexts.push_back(watch.SetAside(owner.linked, L"", noClose, nullptr).next);
        if (nexts.back() == ImportReport::Next::ReadAgain) {
            ASSERT_TRUE(RunUntil([&] { return owner.linkedChanges == before + 1; })) << "retry " << i;
        }
    }
    std::vector<ImportReport::Next> expected(8, ImportReport::Next::ReadAgain);
    expected.push_back(ImportReport::Next::GaveUp);
    EXPECT_EQ(nexts, expected);

    ReloadCheck underWay;
    underWay.before.underWay = true;
    EXPECT_EQ(watch.SetAside(owner.linked, L"cut short", underWay, nullptr).next, ImportReport::Next::SaveCloses);
}

TEST_F(LinkedFileWatchTest, ARetryForAChangeGoneByDoesNothing) {
    Link("take.obj");
    EXPECT_EQ(watch.SetAside(owner.linked, L"", ReloadCheck(), nullptr).next, ImportReport::Next::ReadAgain);
    watch.React(watch.Registered().file);  // a new change: its own reaction reloads
    EXPECT_EQ(owner.linkedChanges, 1);
    Settle();
    EXPECT_EQ(owner.linkedChanges, 1);
}

// A sequence of three files in one folder: each file is watched through the folder's one request.
class SequenceWatchTest : public LinkedFileWatchTest {
protected:
    void LinkSequence() {
        std::vector<std::wstring> paths;
        for (const char* name : {"wave0001.obj", "wave0002.obj", "wave0003.obj"}) {
            Save(folder / name, kChunks);
            paths.push_back(Wide(folder / name));
        }
        owner.linked = paths[0];
        owner.sequence.SetList(Wide(folder / "wave.ofl"), paths);
        watch.Renew();
    }
};

TEST_F(SequenceWatchTest, ASavedFileOfTheSequenceIsToldByItsIndex) {
    LinkSequence();
    ASSERT_EQ(watch.Registered().files.size(), 3u);
    WaitForWatches(folder, 1);
    Save(folder / "wave0002.obj", kChunks);
    ASSERT_TRUE(RunUntil([&] { return !owner.changedFiles.empty(); }));
    Settle();
    EXPECT_EQ(owner.changedFiles, std::vector<int32_t>{1});
    EXPECT_EQ(owner.linkedChanges, 0);
}

TEST_F(SequenceWatchTest, TheFilesAreRegisteredOnlyWithMonitorFileOnAndPausedWhenItTurnsOff) {
    owner.monitorFile = false;
    LinkSequence();
    EXPECT_TRUE(watch.Registered().files.empty());
    owner.monitorFile = true;
    watch.ApplyMonitorFile();
    ASSERT_EQ(watch.Registered().files.size(), 3u);
    WaitForWatches(folder, 1);
    owner.monitorFile = false;
    watch.ApplyMonitorFile();
    Save(folder / "wave0003.obj", kChunks);
    Settle();
    EXPECT_TRUE(owner.changedFiles.empty());
}

TEST_F(SequenceWatchTest, ANewListRemovesTheFilesOfTheListBeforeThatItDoesNotName) {
    LinkSequence();
    const std::vector<WatchId> before = watch.Registered().files;
    ASSERT_EQ(before.size(), 3u);
    owner.sequence.SetList(owner.linked, {owner.linked});  // the first file alone
    watch.Renew();
    EXPECT_TRUE(watch.Registered().files.empty());
    EXPECT_EQ(watch.Registered().file, before[0]);  // the file it keeps watching keeps its id
    for (size_t i = 1; i < before.size(); ++i) {
        EXPECT_FALSE(GetFileWatch()->PauseFile(before[i])) << i;
        watch.React(before[i]);
    }
    EXPECT_TRUE(owner.changedFiles.empty());
    EXPECT_EQ(owner.linkedChanges, 0);
}

TEST_F(LinkedFileWatchTest, MaterialFilesAreRegisteredWhenOnAndPausedWhenOff) {
    Link("take.obj");
    Save(folder / "take.mtl", {"newmtl a\n"});
    MaterialSet materials;
    materials.materialFiles = {Wide(folder / "take.mtl")};
    watch.ApplyMonitorMaterial(false, materials);
    EXPECT_TRUE(watch.Registered().materials.empty());
    watch.ApplyMonitorMaterial(true, materials);
    ASSERT_EQ(watch.Registered().materials.size(), 1u);
    const WatchId id = watch.Registered().materials[0];
    watch.React(id);
    EXPECT_EQ(owner.materialChanges, 1);
    watch.RenewMaterialWatches(true, materials);  // the same files keep their watches
    EXPECT_EQ(watch.Registered().materials, std::vector<WatchId>{id});
}

TEST_F(LinkedFileWatchTest, OtherMaterialFilesEndTheWatchOfTheFolderOfTheFilesBefore) {
    Link("take.obj");
    const fs::path textures = temp.Make("textures"), others = temp.Make("other textures");
    Save(textures / "take.mtl", {"newmtl a\n"});
    Save(others / "take.mtl", {"newmtl a\n"});
    MaterialSet materials;
    materials.materialFiles = {Wide(textures / "take.mtl")};
    watch.ApplyMonitorMaterial(true, materials);
    WaitForWatches(textures, 1);
    const WatchId before = watch.Registered().materials.at(0);
    materials.materialFiles = {Wide(others / "take.mtl")};
    watch.RenewMaterialWatches(true, materials);
    WaitForWatches(others, 1);
    WaitForWatches(textures, 0);
    EXPECT_FALSE(GetFileWatch()->PauseFile(before));
    WaitForWatches(folder, 1);  // the linked file's watch stays
}

// The folder of the linked file is removed while watched and made again with the file in it (a
// sync tool, a checkout): the file is watched again without the object linking it again.
TEST_F(LinkedFileWatchTest, AFolderRemovedAndMadeAgainIsWatchedAgain) {
    Link("take.obj");
    WaitForWatches(folder, 1);
    fs::remove_all(folder);
    ASSERT_TRUE(RunUntil([&] { return owner.linkedChanges >= 1; }));  // the file went with it
    const int gone = owner.linkedChanges;
    fs::create_directories(folder);
    Save(folder / "take.obj", kChunks);
    ASSERT_TRUE(RunUntil([&] { return owner.linkedChanges > gone; }));  // the file came back
    WaitForWatches(folder, 1);
    Settle();
    const int back = owner.linkedChanges;
    Save(folder / "take.obj", kChunks);
    ASSERT_TRUE(RunUntil([&] { return owner.linkedChanges == back + 1; }));
    watch.Renew();  // linking it again keeps the one watch
    WaitForWatches(folder, 1);
}

}  // namespace
