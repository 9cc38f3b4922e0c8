// The check around a reload's read of a watched file, on real saves through a real watcher.
#include "watch/ReloadCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include "tests/watch/WatchTestSupport.h"
#include "watch/FileWatch.h"

using korvane::CheckBeforeReload;
using korvane::FileWatch;
using korvane::kNoWatch;
using korvane::ReadRacedAChange;
using korvane::ReloadCheck;
using korvane::WatchId;

namespace {

using namespace watchtest;

// Each test starts from a saved file that is already registered and watched. It takes a check with
// CheckBeforeReload, then asks that check whether a read may start, or passes it to
// ReadRacedAChange to learn whether the file changed since the check was taken.
class ReloadCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        Save(file, kChunks);
        id = watch.AddFile(Wide(file).c_str(), &callback);
        ASSERT_NE(id, kNoWatch);
        // A test's own save could otherwise come before the folder is watched and go unreported.
        WaitForWatches(folder, 1);
    }
    TempFolder temp;
    fs::path folder = temp.Make("shot");
    fs::path file = folder / "take.obj";
    RecordingCallback callback;
    // Declared after callback, so it is destroyed first and never outlives the object it was given
    // a pointer to.
    FileWatch watch;
    WatchId id = kNoWatch;
};

TEST_F(ReloadCheckTest, AClosedSaveMayBeReadAndAQuietReadRacedNothing) {
    std::optional<ReloadCheck> check = CheckBeforeReload(watch, id);
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->MayRead());
    EXPECT_FALSE(ReadRacedAChange(watch, id, *check));
}

TEST_F(ReloadCheckTest, AWriteUnderWayHoldsTheReadBackUntilItsClose) {
    const int fd = open(file.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "v 0 0 0\n", 8), 8);
    // The watcher learns of the write some time after write returns, so the test polls before
    // taking its check.
    ASSERT_TRUE(Eventually([&] { return watch.WritesOf(id) && watch.WritesOf(id)->underWay; }));
    std::optional<ReloadCheck> check = CheckBeforeReload(watch, id);
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->MayRead());
    EXPECT_TRUE(check->CloseFollows());
    close(fd);
}

TEST_F(ReloadCheckTest, ASaveDuringTheReadRacedIt) {
    std::optional<ReloadCheck> check = CheckBeforeReload(watch, id);
    ASSERT_TRUE(check);
    ASSERT_TRUE(check->MayRead());
    // Counted before the save, so an earlier report can't satisfy the wait.
    const size_t modified = callback.Count(Kind::Modified);
    Save(file, {"v 1 1 1\n"});
    ASSERT_TRUE(callback.WaitForCount(Kind::Modified, modified + 1));
    EXPECT_TRUE(ReadRacedAChange(watch, id, *check));
}

TEST_F(ReloadCheckTest, AnUnknownIdGivesNoCheck) {
    EXPECT_FALSE(CheckBeforeReload(watch, id + 100));
    ASSERT_TRUE(watch.RemoveFile(id));
    EXPECT_FALSE(CheckBeforeReload(watch, id));
}

}  // namespace
