/*
 * Runs the file watcher against real folders and checks which calls reach a callback, in what
 * order and with which id. A typical test registers files in a temporary folder, waits until the
 * system's watch on that folder exists, changes the files and compares the recorded calls. Reports
 * arrive on another thread, so silence is proved by waiting for a later report, such as a
 * witness's or a removal, and only then looking at the calls. Counts of the system's watches show
 * that the entries of one folder share a watch and that it goes with the last of them.
 */
#include "watch/FileWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <numeric>
#include <random>
#include <thread>

#include "tests/watch/WatchTestSupport.h"
#include "watch/GetFileWatch.h"

using korvane::DestroyFileWatch;
using korvane::FileWatch;
using korvane::FileWatchCallback;
using korvane::GetFileWatch;
using korvane::IFileWatch;

namespace {

using namespace watchtest;

// A watcher and a recording callback over the file shot.obj of a new folder.
class FileWatchTest : public ::testing::Test {
protected:
    // Registers path for cb and waits until the watcher reads the folder.
    uint64_t Watch(const fs::path& path, RecordingCallback& cb) {
        const uint64_t id = watch.AddFile(Wide(path).c_str(), &cb);
        // A change made before the folder is being read would go unreported, and the test would
        // then wait for a call that cannot come.
        WaitForWatches(folder, 1);
        return id;
    }
    TempFolder temp;
    const fs::path folder = temp.Make("seq");
    const fs::path file = folder / "shot.obj";
    RecordingCallback callback;
    // Declared last, so destroyed first: the watcher ends before the callback it points to and the
    // folder it reads.
    FileWatch watch;
};

// Two entries for shot.obj, on one directory request: the witness sees every report, and the
// subject, earlier in the array, has seen each report before the witness has.
class SubjectAndWitnessTest : public FileWatchTest {
protected:
    void SetUp() override {
        // The file exists before it is registered, so later saves are reported as Modified and not
        // as Added.
        Save(file, {"old"});
        subjectId = watch.AddFile(Wide(file).c_str(), &subject);
        witnessId = watch.AddFile(Wide(file).c_str(), &witness);
        WaitForWatches(folder, 1);
    }
    RecordingCallback subject, witness;
    uint64_t subjectId = 0, witnessId = 0;
};

TEST(FileWatch, RefusesWhatItCannotWatch) {
    TempFolder temp;
    RecordingCallback callback;
    FileWatch watch;
    // The name is padded so that the whole path has 259 characters: with a root of 20, 20 + 1 +
    // 238. One more letter makes the 260 that are refused. The size is counted in bytes, which
    // equals the characters while the root is plain ASCII.
    const std::wstring longest =
        Wide(temp.root) + L"/" + std::wstring(259 - temp.root.string().size() - 1, L'a');
    const std::wstring tooLong = longest + L"a";
    struct Case {
        const char* name;
        const wchar_t* path;
        FileWatchCallback* callback;
        bool accepted;
    };
    const Case cases[] = {
        {"null path", nullptr, &callback, false},
        {"empty path", L"", &callback, false},
        {"no separator", L"shot0001.obj", &callback, false},
        {"260 characters", tooLong.c_str(), &callback, false},
        {"null callback", L"/data/shot0001.obj", nullptr, false},
        {"259 characters", longest.c_str(), &callback, true},
        {"folder that does not exist", L"/no/such/folder/shot0001.obj", &callback, true},
        {"backslashes only", L"C:\\scenes\\shot0001.obj", &callback, true},
    };
    uint64_t nextId = 1;
    for (const Case& c : cases) {
        const uint64_t id = watch.AddFile(c.path, c.callback);
        // A refused call returns 0 and uses up no id, so the three accepted paths get 1, 2 and 3
        // although five refusals come before them.
        EXPECT_EQ(id, c.accepted ? nextId : 0) << c.name;
        if (c.accepted) ++nextId;
    }
}

TEST(FileWatch, RegistrationsFollowTheDuplicateRule) {
    TempFolder temp;
    const fs::path one = temp.Make("one"), two = temp.Make("two"), probe = temp.Make("probe");
    RecordingCallback first, second;
    FileWatch watch;
    const std::wstring a = Wide(one / "a.obj");
    EXPECT_EQ(watch.AddFile(a.c_str(), &first), 1u);
    EXPECT_EQ(watch.AddFile(Wide(two / "b.obj").c_str(), &first), 2u);
    // The same path with the same callback gives back the existing id. It uses up none either: the
    // next new registration gets 3.
    EXPECT_EQ(watch.AddFile(a.c_str(), &first), 1u);
    EXPECT_EQ(watch.AddFile(Wide(two / "c.obj").c_str(), &first), 3u);
    EXPECT_EQ(watch.AddFile(a.c_str(), &second), 4u);                   // another callback
    EXPECT_EQ(watch.AddFile(Wide(one / "A.obj").c_str(), &first), 5u);  // another spelling
    // Registered last, so that its watch serves as the sign that the folders before it have been
    // taken up and their watches can be counted.
    EXPECT_EQ(watch.AddFile(Wide(probe / "p.obj").c_str(), &first), 6u);
    WaitForWatches(probe, 1);
    EXPECT_EQ(WatchesOf(one), 1);  // a.obj, a.obj for the second callback, A.obj share it
    EXPECT_EQ(WatchesOf(two), 1);
}

TEST(FileWatch, ReportsReachTheCallbackByAction) {
    struct Case {
        const char* name;
        bool exists;  // before it is watched
        std::function<void(const fs::path& file)> change;
        // A function and not a list, because the paths in Added and Renamed depend on the
        // temporary folder made for the case.
        std::function<std::vector<Call>(const fs::path& file)> expected;
    };
    const Case cases[] = {
        {"created with content, then removed", false,
         [](const fs::path& file) {
             Save(file, kChunks);
             fs::remove(file);
         },
         [](const fs::path& file) {
             // The content written after the creation belongs to the Added call; no Modified
             // follows it. The id is 1 throughout the table, as each case has a watcher of its
             // own.
             return std::vector<Call>{{Kind::Added, 1, Reported(file)}, {Kind::Removed, 1, {}}};
         }},
        {"saved, then removed", true,
         [](const fs::path& file) {
             Save(file, kChunks);
             fs::remove(file);
         },
         [](const fs::path&) {
             return std::vector<Call>{{Kind::Modified, 1, {}}, {Kind::Removed, 1, {}}};
         }},
        {"removed, then created empty again", true,
         [](const fs::path& file) {
             fs::remove(file);
             // An empty file has no write to report, so its creation alone must be enough for
             // Added.
             Save(file, {});
         },
         [](const fs::path& file) {
             return std::vector<Call>{{Kind::Removed, 1, {}}, {Kind::Added, 1, Reported(file)}};
         }},
        {"renamed inside its folder, then created empty again", true,
         [](const fs::path& file) {
             fs::rename(file, file.parent_path() / "renamed.obj");
             Save(file, {});
         },
         [](const fs::path& file) {
             // The entry stays with the name it was registered for. The rename tells where the old
             // file went, and a new file under the old name is Added again.
             return std::vector<Call>{
                 {Kind::Renamed, 1, Reported(file.parent_path() / "renamed.obj")},
                 {Kind::Added, 1, Reported(file)}};
         }},
        {"written elsewhere in the folder, then renamed over it", true,
         [](const fs::path& file) {
             // Many programs save this way. The temporary name has no entry and is not reported;
             // since shot.obj existed before, the rename over it counts as one save and not as
             // Added.
             Save(file.parent_path() / "shot.obj.tmp", kChunks);
             fs::rename(file.parent_path() / "shot.obj.tmp", file);
         },
         [](const fs::path&) {
             return std::vector<Call>{{Kind::Modified, 1, {}}};
         }},
        {"moved in from another folder under its name", false,
         [](const fs::path& file) {
             // The source lies one level above the watched folder, so only the arrival is seen
             // there. There was no shot.obj before, which makes it Added where the case above
             // gives Modified.
             const fs::path outside = file.parent_path().parent_path() / "shot.obj";
             Save(outside, kChunks);
             fs::rename(outside, file);
         },
         [](const fs::path& file) {
             return std::vector<Call>{{Kind::Added, 1, Reported(file)}};
         }},
        {"removed and created again, twice", true,
         [](const fs::path& file) {
             // The second round shows that a removal and a new creation leave the entry ready to
             // report the same pair again.
             for (int round = 0; round < 2; ++round) {
                 fs::remove(file);
                 Save(file, kChunks);
             }
         },
         [](const fs::path& file) {
             const Call removed{Kind::Removed, 1, {}}, added{Kind::Added, 1, Reported(file)};
             return std::vector<Call>{removed, added, removed, added};
         }},
        {"touched, and opened and closed unwritten", true,
         [](const fs::path& file) {
             // Setting the times changes only attributes, and inotify reports the close of a
             // descriptor opened for writing even when nothing was written. Neither may pass for a
             // save.
             const int fd = open(file.c_str(), O_WRONLY);
             futimens(fd, nullptr);
             close(fd);
         },
         [](const fs::path&) { return std::vector<Call>{}; }},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const fs::path folder = temp.Make("seq");
        const fs::path file = folder / "shot.obj";
        if (c.exists) Save(file, {"old"});
        RecordingCallback callback;
        FileWatch watch;
        ASSERT_EQ(watch.AddFile(Wide(file).c_str(), &callback), 1u);
        WaitForWatches(folder, 1);
        c.change(file);
        // Every report of the change has been dispatched once the end's has.
        RecordingCallback end;
        // A second recorder takes this entry's report, so it does not show up among the calls
        // compared below. The file is in the same folder because only reports of one folder are
        // sure to come in order.
        watch.AddFile(Wide(folder / "end.txt").c_str(), &end);
        Save(folder / "end.txt", {});
        ASSERT_TRUE(end.WaitForCalls(1)) << c.name;
        EXPECT_EQ(callback.Calls(), c.expected(file)) << c.name;
    }
}

TEST_F(FileWatchTest, OneCallbackPerSaveHoweverManyWrites) {
    Save(file, {"old"});
    const uint64_t id = Watch(file, callback);
    Save(file, {"one write"});
    Save(file, kChunks);
    // The three saves differ in how much they write, up to fifty chunks here, and each must still
    // give a single Modified: three calls in all before the removal.
    std::vector<std::string> many(50, "v 1 2 3\n");
    Save(file, many);
    fs::remove(file);  // comes after every report of the saves
    ASSERT_TRUE(callback.WaitForCount(Kind::Removed, 1));
    const Call modified{Kind::Modified, id, {}};
    EXPECT_EQ(callback.Calls(),
              (std::vector<Call>{modified, modified, modified, {Kind::Removed, id, {}}}));
}

TEST_F(SubjectAndWitnessTest, APausedFileGetsNothingAndKeepsItsPhase) {
    EXPECT_TRUE(watch.PauseFile(subjectId));
    Save(file, kChunks);
    ASSERT_TRUE(witness.WaitForCount(Kind::Modified, 1));
    // The witness comes after the subject in the array, so once it has the report the subject's
    // turn has passed and an empty list is final.
    EXPECT_TRUE(subject.Calls().empty());

    EXPECT_TRUE(watch.ResumeFile(subjectId));
    Save(file, kChunks);
    ASSERT_TRUE(witness.WaitForCount(Kind::Modified, 2));
    // One call and not two: the save made during the pause is dropped, not handed over on
    // resuming. It is Modified, so the entry still knows that the file exists.
    EXPECT_EQ(subject.Calls(), (std::vector<Call>{{Kind::Modified, subjectId, {}}}));

    // Only ids 1 and 2 were given out; an unknown id is answered with false.
    EXPECT_FALSE(watch.PauseFile(99));
    EXPECT_FALSE(watch.ResumeFile(99));
}

TEST_F(SubjectAndWitnessTest, ARemovedWatchGetsNothingWhileItsRequestReadsOn) {
    EXPECT_TRUE(watch.RemoveFile(subjectId));
    EXPECT_FALSE(watch.RemoveFile(subjectId));
    EXPECT_FALSE(watch.PauseFile(subjectId));
    EXPECT_FALSE(watch.ResumeFile(subjectId));
    Save(file, kChunks);
    ASSERT_TRUE(witness.WaitForCount(Kind::Modified, 1));
    EXPECT_TRUE(subject.Calls().empty());
    // The witness's entry keeps the folder's watch alive, so the subject's silence comes from its
    // removal and not from a folder that is no longer read.
    EXPECT_EQ(WatchesOf(folder), 1);
}

TEST_F(FileWatchTest, WatchesInOneFolderShareOneRequest) {
    const fs::path a = folder / "a.obj", b = folder / "b.obj";
    Save(a, {"old"});
    Save(b, {"old"});
    RecordingCallback other;
    const uint64_t idA = watch.AddFile(Wide(a).c_str(), &callback);
    // This file is not changed in the test: its entries share the request with those of a.obj, yet
    // the calls compared below must carry idA alone.
    watch.AddFile(Wide(b).c_str(), &callback);
    watch.AddFile(Wide(a).c_str(), &other);
    // Spelled with backslashes and another case, the folder is still the same one.
    std::wstring spelled = Wide(folder / "B.OBJ");
    std::replace(spelled.begin(), spelled.end(), L'/', L'\\');
    watch.AddFile(spelled.c_str(), &other);
    WaitForWatches(folder, 1);
    Save(a, kChunks);
    fs::remove(a);
    ASSERT_TRUE(callback.WaitForCount(Kind::Removed, 1));
    // Both callbacks have an entry for a.obj, so the one change has to reach each of them.
    ASSERT_TRUE(other.WaitForCount(Kind::Removed, 1));
    EXPECT_EQ(callback.Calls(),
              (std::vector<Call>{{Kind::Modified, idA, {}}, {Kind::Removed, idA, {}}}));
    EXPECT_EQ(WatchesOf(folder), 1);
}

// The system's watch on a folder lasts as long as some entry of it: the last one removed ends
// it, one registered again starts it again.
TEST_F(FileWatchTest, TheLastEntryOfAFolderRemovedEndsItsWatch) {
    const fs::path a = folder / "a.obj", b = folder / "b.obj";
    Save(a, {"old"});
    Save(b, {"old"});
    RecordingCallback other;
    const uint64_t idA = watch.AddFile(Wide(a).c_str(), &callback);
    const uint64_t idB = watch.AddFile(Wide(b).c_str(), &other);
    // Another spelling of the folder is the same folder.
    std::wstring spelled = Wide(folder / "A.OBJ");
    std::replace(spelled.begin(), spelled.end(), L'/', L'\\');
    const uint64_t idSpelled = watch.AddFile(spelled.c_str(), &other);
    WaitForWatches(folder, 1);
    EXPECT_TRUE(watch.RemoveFile(idA));
    // With idA and the other spelling gone, idB is the only entry left. The save below shows that
    // it still gets its reports through the shared watch.
    EXPECT_TRUE(watch.RemoveFile(idSpelled));
    Save(b, kChunks);
    ASSERT_TRUE(other.WaitForCount(Kind::Modified, 1));
    EXPECT_EQ(WatchesOf(folder), 1);
    EXPECT_TRUE(watch.RemoveFile(idB));
    // No entry is left under either spelling, so the count must fall to zero. Waiting for that
    // before registering again makes sure that the next watch is a new one.
    WaitForWatches(folder, 0);

    const uint64_t again = watch.AddFile(Wide(a).c_str(), &callback);
    WaitForWatches(folder, 1);
    Save(a, kChunks);
    ASSERT_TRUE(callback.WaitForCount(Kind::Modified, 1));
    EXPECT_EQ(callback.Calls(), (std::vector<Call>{{Kind::Modified, again, {}}}));
}

TEST(FileWatch, ARenameCompletesWithTheNextNewName) {
    for (const bool keep : {true, false}) {
        TempFolder temp;
        const fs::path folder = temp.Make("seq");
        const fs::path file = folder / "shot.obj", other = folder / "other.obj";
        Save(file, {"old"});
        Save(other, {"old"});
        RecordingCallback callback;
        // The callback's answer to a rename decides about the entry: true keeps it, false has the
        // watcher remove it. The RemoveFile at the end tells the two apart, as it finds the id
        // only in the first case.
        callback.keepOnRename = keep;
        FileWatch watch;
        const uint64_t id = watch.AddFile(Wide(file).c_str(), &callback);
        WaitForWatches(folder, 1);
        fs::rename(other, folder / "other2.obj");  // no rename pending for the entry: nothing
        // The system reports the old and the new name separately. The first marks the entry's
        // rename as pending, the second completes it with moved.obj; other2.obj came while nothing
        // was pending and must not be taken for the new name.
        fs::rename(file, folder / "moved.obj");
        ASSERT_TRUE(callback.WaitForCount(Kind::Renamed, 1)) << keep;
        EXPECT_EQ(callback.Calls(),
                  (std::vector<Call>{{Kind::Renamed, id, Reported(folder / "moved.obj")}}));
        // Waits for the dispatch step to end: a refused rename has removed the watch by then.
        EXPECT_EQ(watch.RemoveFile(id), keep);
    }
}

TEST(FileWatch, MatchingIgnoresCaseAndSeparators) {
    struct Case {
        const char* name;
        std::function<std::wstring(const std::wstring& folder)> spelling;
    };
    const Case cases[] = {
        {"upper-case file name", [](const std::wstring& f) { return f + L"/SHOT.OBJ"; }},
        {"upper-case folder",
         [](const std::wstring& f) { return f.substr(0, f.size() - 3) + L"SEQ/shot.obj"; }},
        {"backslashes throughout",
         [](const std::wstring& f) {
             std::wstring path = f + L"/shot.obj";
             std::replace(path.begin(), path.end(), L'/', L'\\');
             return path;
         }},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const fs::path folder = temp.Make("seq");
        RecordingCallback callback;
        FileWatch watch;
        const std::wstring spelled = c.spelling(Wide(folder));
        const uint64_t id = watch.AddFile(spelled.c_str(), &callback);
        WaitForWatches(folder, 1);
        Save(folder / "shot.obj", {});
        ASSERT_TRUE(callback.WaitForCount(Kind::Added, 1)) << c.name;
        // The report names the folder as registered and the file as it is on disk.
        const std::wstring reported =
            spelled.substr(0, spelled.find_last_of(L"\\/")) + L"\\shot.obj";
        // Registered as /t/SEQ/shot.obj, the file is reported as /t/SEQ\shot.obj; registered as
        // /t/seq/SHOT.OBJ, as /t/seq\shot.obj. The last separator is a backslash whichever one was
        // registered.
        EXPECT_EQ(callback.Calls().front(), (Call{Kind::Added, id, reported})) << c.name;
    }
}

TEST_F(FileWatchTest, CallbacksMayRemoveTheirOwnWatch) {
    Save(file, {"old"});
    std::promise<bool> removed;
    // Runs inside the watcher's own dispatch, so RemoveFile must not wait there for that dispatch
    // to end. The promise can be set only once, which holds because one save gives one call and
    // the entry is gone after it.
    callback.onModified = [&](uint64_t id) { removed.set_value(watch.RemoveFile(id)); };
    const uint64_t id = Watch(file, callback);
    Save(file, kChunks);
    EXPECT_TRUE(removed.get_future().get());
    EXPECT_FALSE(watch.RemoveFile(id));
}

TEST_F(FileWatchTest, ACallbackRemovingAnEarlierWatchCostsNoLaterOneItsReport) {
    Save(file, {"old"});
    RecordingCallback first, second, third;
    uint64_t firstId = 0;
    // Removing an entry during dispatch moves the later ones down: with the second at index 1
    // running, the third slides from 2 to 1, and a loop that simply went on to 2 would skip it.
    // The id is captured by reference because it is known only after the registration below.
    second.onModified = [&](uint64_t) { watch.RemoveFile(firstId); };
    firstId = watch.AddFile(Wide(file).c_str(), &first);
    watch.AddFile(Wide(file).c_str(), &second);
    const uint64_t thirdId = watch.AddFile(Wide(file).c_str(), &third);
    WaitForWatches(folder, 1);
    Save(file, kChunks);
    ASSERT_TRUE(third.WaitForCount(Kind::Modified, 1));
    EXPECT_EQ(third.Calls().front(), (Call{Kind::Modified, thirdId, {}}));
    // The first entry had its turn before the second removed it, so it has exactly this one
    // report.
    EXPECT_EQ(first.Count(Kind::Modified), 1u);
    EXPECT_FALSE(watch.RemoveFile(firstId));
}

TEST_F(FileWatchTest, StoppingWhileACallbackIsBusyIsBounded) {
    Save(file, {"old"});
    std::promise<void> gate;
    // A shared future can be copied, which the std::function holding the lambda requires. The
    // callback blocks on it until the test opens the gate.
    std::shared_future<void> opened = gate.get_future().share();
    callback.onModified = [opened](uint64_t) { opened.wait(); };
    // A watcher of its own, apart from the fixture's, so that the test can destroy it before it
    // looks at the calls.
    auto stopping = std::make_unique<FileWatch>();
    stopping->AddFile(Wide(file).c_str(), &callback);
    WaitForWatches(folder, 1);
    Save(file, kChunks);
    // Returns while the callback is still held at the gate, so the two saves that follow find the
    // dispatch busy.
    ASSERT_TRUE(callback.WaitForCount(Kind::Modified, 1));
    Save(file, kChunks);  // queued behind the busy callback
    Save(file, kChunks);

    EXPECT_FALSE(stopping->Stop(20));  // the callback still runs
    gate.set_value();
    // A stop that ran out of time may be called again; with the gate open, this one waits for the
    // threads to end.
    EXPECT_TRUE(stopping->Stop(platform::kInfinite));
    EXPECT_EQ(WatchesOf(folder), 0);  // the reader thread has closed its directories
    stopping.reset();
    // Three saves were made but one call is recorded: the reports queued behind the busy callback
    // are dropped by the stop. The watcher is already destroyed, so no further call can come in.
    EXPECT_EQ(callback.Calls().size(), 1u);  // nothing was dispatched after the stop
}

TEST_F(FileWatchTest, TheProcessWideWatcherEndsAtDestruction) {
    IFileWatch* shared = GetFileWatch();
    EXPECT_EQ(GetFileWatch(), shared);
    // Only checked against 0, as the shared watcher may have given out ids before this test.
    EXPECT_NE(shared->AddFile(Wide(file).c_str(), &callback), 0u);
    WaitForWatches(folder, 1);
    DestroyFileWatch();
    EXPECT_EQ(WatchesOf(folder), 0);

    // A new one after that starts afresh.
    IFileWatch* again = GetFileWatch();
    // Id 1 shows that numbering and entries start over. The earlier pointer is dead after
    // DestroyFileWatch, so the watcher has to be fetched again.
    EXPECT_EQ(again->AddFile(Wide(file).c_str(), &callback), 1u);
    WaitForWatches(folder, 1);
    // The file has not existed in this test so far, hence Added and not Modified.
    Save(file, {});
    EXPECT_TRUE(callback.WaitForCount(Kind::Added, 1));
    DestroyFileWatch();
}

}  // namespace

namespace {

// inotify descriptors this process holds.
int InotifyDescriptors() {
    int count = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // Entries of /proc/self/fd are links whose target names the kind of descriptor. If a link
        // cannot be read, the result is an empty path and it is not counted.
        if (fs::read_symlink(fd.path(), ec).string() == "anon_inode:inotify") ++count;
    }
    return count;
}

// Fails the test when a callback comes for an id after RemoveFile(id) returned.
class RemovalCheckingCallback : public FileWatchCallback {
public:
    // Ids start at 1 and index the vectors directly; the extra slot makes the highest id valid and
    // leaves slot 0 unused.
    explicit RemovalCheckingCallback(size_t ids) : removed(ids + 1), removals(ids + 1) {}
    void FileModified(uint64_t id) override { Report(id); }
    bool FileRenamed(uint64_t id, const std::wstring&) override { return Report(id); }
    void FileAdded(uint64_t id, const std::wstring&) override { Report(id); }
    bool FileRemoved(uint64_t id) override {
        ++removals[id];
        return Report(id);
    }
    // To be called only after RemoveFile has returned. Marked earlier, a report still rightly
    // under way would count as late.
    void Removed(uint64_t id) { removed[id] = true; }
    int Removals(uint64_t id) const { return removals[id]; }

    std::atomic<int> late{0};

private:
    bool Report(uint64_t id) {
        if (removed[id]) ++late;
        return true;
    }
    // Atomic because the watcher's thread reads the flags while the test sets them. The vectors
    // get their full size in the constructor, since atomics cannot be moved when a vector grows.
    std::vector<std::atomic<bool>> removed;
    std::vector<std::atomic<int>> removals;
};

}  // namespace

TEST(FileWatch, ManyFilesInManyFoldersComeAndGoInRandomOrder) {
    constexpr int kFolders = 10, kFilesPerFolder = 5, kFiles = kFolders * kFilesPerFolder;
    TempFolder temp;
    std::vector<fs::path> folders, files;
    for (int f = 0; f < kFolders; ++f) {
        folders.push_back(temp.Make("shot" + std::to_string(f)));
        for (int i = 0; i < kFilesPerFolder; ++i) {
            files.push_back(folders.back() / ("take" + std::to_string(i) + ".obj"));
            Save(files.back(), {"old"});
        }
    }
    // A fixed seed gives the same random sequence in each run.
    std::mt19937 random(18);
    std::vector<size_t> order(kFiles);
    std::iota(order.begin(), order.end(), 0);
    // Room for 100 ids. At most 90 are given out: 50 at first and one more for each of the 40
    // files that are not kept.
    RemovalCheckingCallback callback(2 * kFiles);
    {
        // The block ends the watcher before the last two checks, so no report can come after late
        // is read.
        FileWatch watch;
        // A writer saves every file over and over while files are registered and removed.
        std::atomic<bool> writing{true};
        std::thread writer([&] {
            // Steps of 7 through 50 files reach each of them, as the two numbers share no factor:
            // 0, 7, up to 49, then 6, 13 and so on.
            for (size_t i = 0; writing; i = (i + 7) % files.size()) Save(files[i], kChunks);
        });
        std::vector<uint64_t> ids(kFiles);
        std::shuffle(order.begin(), order.end(), random);
        for (size_t i : order) ids[i] = watch.AddFile(Wide(files[i]).c_str(), &callback);
        for (const fs::path& folder : folders) WaitForWatches(folder, 1);

        // Remove all but the first file of each folder, in random order; some come back with new ids.
        std::shuffle(order.begin(), order.end(), random);
        std::vector<size_t> kept;
        for (size_t i : order) {
            // Files are stored folder by folder, five each, so indices 0, 5, up to 45 are the
            // first of each folder. Keeping those ten leaves every folder with an entry, and with
            // its watch.
            if (i % kFilesPerFolder == 0) {
                kept.push_back(i);
                continue;
            }
            ASSERT_TRUE(watch.RemoveFile(ids[i]));
            callback.Removed(ids[i]);
            if (random() % 4 == 0) {
                // The old entry is gone, so this gives a new id and not the old one. It is removed
                // at once, while the writer may still be saving the file.
                ids[i] = watch.AddFile(Wide(files[i]).c_str(), &callback);
                ASSERT_TRUE(watch.RemoveFile(ids[i]));
                callback.Removed(ids[i]);
            }
        }
        writing = false;
        // The writer has to end before the kept files are removed, or its next save would create
        // them again.
        writer.join();

        // The kept entries still get their saves, after all the others came and went.
        // Reports of the writer's saves may still be on their way: each kept entry gets a removal.
        for (size_t i : kept) fs::remove(files[i]);
        for (size_t i : kept) {
            const uint64_t id = ids[i];
            // A removal cannot stem from the writer, which only saves, so a count of one belongs
            // to the removal just made.
            EXPECT_TRUE(Eventually([&] { return callback.Removals(id) == 1; })) << files[i];
        }
        // One watch per folder, all on one instance: instances are few per user.
        for (const fs::path& folder : folders) EXPECT_EQ(WatchesOf(folder), 1) << folder;
        // Counted for the whole process: a watcher still alive from elsewhere would raise this
        // number and the zero expected at the end.
        EXPECT_EQ(InotifyDescriptors(), 1);
    }
    EXPECT_EQ(callback.late, 0);
    EXPECT_EQ(InotifyDescriptors(), 0);
}
