/*
 * Drives DirectoryChanges with real files in scratch folders and compares the Windows-style change
 * records it reports. A test prepares its files, opens a Reader or PortReader, changes the folder
 * and then reads; the order matters, since a save finished before the opening is not reported.
 * Reads complete inside SleepEx on the test's own thread, where Parse turns the buffer into Record
 * values. Files whose names begin with "zz." mark the end of a step, and ReadUntil collects
 * records up to them. Later tests also count the process's inotify watches, to show that folders
 * which vanish and return leave no extra ones.
 */
#include "platform/DirectoryChanges.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// One change as the tests compare it. The actions used in the tables are 1 added, 2 removed, 3
// modified, 4 and 5 the old and new name of a rename. The defaulted == lets EXPECT_EQ compare
// whole vectors, so order and repeats count.
struct Record {
    uint32_t action;
    std::string name;
    bool operator==(const Record&) const = default;
};

// Picked up by googletest when a comparison fails, so that a record prints as {3 a.obj} and not as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "{" << r.action << " " << r.name << "}";
}

// Two sibling folders in one scratch area: one to read, one beside it for moves in and out.
// scratch must stay declared before root, whose initializer asks it for its path.
class Folder {
public:
    Folder() {
        fs::create_directory(root / "watched");
        fs::create_directory(root / "outside");
    }
    // Without a name, the empty last part leaves a trailing separator, as in root/watched/, so
    // most tests open the folder in that form.
    fs::path Watched(const std::string& name = {}) const { return root / "watched" / name; }
    fs::path Outside(const std::string& name) const { return root / "outside" / name; }

    ScratchFolder scratch;
    fs::path root = scratch.Path();
};

// Opens, writes the chunks one write() each, closes: one save.
void Save(const fs::path& path, const std::vector<std::string>& chunks, int flags = O_TRUNC) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
    // A failed ASSERT returns from Save alone: the failure is recorded, but the calling test goes
    // on.
    ASSERT_GE(fd, 0) << path;
    for (const std::string& chunk : chunks)
        ASSERT_EQ(write(fd, chunk.data(), chunk.size()), ssize_t(chunk.size()));
    // A save is reported at this close, so tests that need one still under way open the file
    // themselves instead of calling Save.
    close(fd);
}

// Follows the chain of records left by a completed read. Each is a fixed head with its UTF-16 name
// directly behind it; nextEntryOffset counts from the start of the same record and is 0 in the
// last. bytes only tells whether there is a first record, so a read of 0 bytes gives an empty
// list.
std::vector<Record> Parse(std::span<const std::byte> buffer, uint32_t bytes) {
    std::vector<Record> records;
    for (size_t offset = 0; bytes != 0;) {
        FileNotifyInformation head;
        std::memcpy(&head, buffer.data() + offset, sizeof head);
        // fileNameLength counts bytes, not characters: a.obj has 10, which makes 5 units.
        std::u16string name(head.fileNameLength / 2, u'\0');
        std::memcpy(name.data(), buffer.data() + offset + sizeof head, head.fileNameLength);
        records.push_back({head.action, WideToUtf8(Utf16ToWide(name))});
        if (head.nextEntryOffset == 0) break;
        offset += head.nextEntryOffset;
    }
    return records;
}

// Reads the changes of one folder on this thread, as the watcher's reader thread does.
class Reader {
public:
    // The folder is opened while the members are built, so changes made after construction are
    // reported. A failed open does not show here; a caller that cares asks IsOpen(). A small
    // bufferSize forces records into separate reads.
    explicit Reader(const fs::path& folder, size_t bufferSize = 16384,
                    uint32_t filter = kFileNotifyChangeFileName | kFileNotifyChangeLastWrite |
                                      kFileNotifyChangeCreation)
        : changes(DirectoryChanges::Open(Utf8ToWide(folder.string()), port)),
          buffer(bufferSize),
          filter(filter) {}

    // What one read brought. Success with 0 bytes means that records were lost for want of room.
    struct Completion {
        uint32_t error = 0;
        uint32_t bytes = 0;
        std::vector<Record> records;
    };

    // One read, waited for (bounded).
    Completion ReadOnce() {
        std::optional<Completion> done;
        // The callback runs inside the wait below, on this thread, so done needs no lock. It
        // parses the buffer at once, before a later read can fill it again.
        EXPECT_TRUE(changes.Read(buffer, false, filter, [&](uint32_t error, uint32_t bytes) {
            done = Completion{error, bytes, Parse(buffer, bytes)};
        }));
        WaitFor([&] { return done.has_value(); });
        // 0xFFFFFFFF stands for a read that did not complete in time; as it is not kErrorSuccess,
        // ReadUntil stops on it.
        return done.value_or(Completion{0xFFFFFFFF, 0, {}});
    }

    // Records up to (not including) the first one about sentinel; those of other "zz." names,
    // the sentinels of earlier steps, are left out.
    std::vector<Record> ReadUntil(const std::string& sentinel) {
        std::vector<Record> records;
        for (int reads = 0; reads < 100; ++reads) {
            const Completion done = ReadOnce();
            // A read with 0 bytes ends the search too, since the lost records may have held the
            // sentinel.
            if (done.error != kErrorSuccess || done.bytes == 0) break;
            for (const Record& record : done.records) {
                // Tested before the prefix, because the sentinel's own name begins with "zz." as
                // well. Returning here drops the rest of this completion, such as the rename that
                // follows the sentinel's save.
                if (record.name == sentinel) return records;
                if (record.name.rfind("zz.", 0) != 0) records.push_back(record);
            }
        }
        ADD_FAILURE() << "no report of " << sentinel;
        return records;
    }

    // Sleeps in slices of up to 100 ms, since SleepEx on the queue is what runs completions, and
    // gives up after 10 seconds. The check at the end turns a timeout into a recorded failure,
    // after which the caller still goes on.
    void WaitFor(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < deadline) SleepEx(100, queue);
        EXPECT_TRUE(condition());
    }

    // Declaration order matters: the port is built on the queue and changes on the port, and
    // destruction runs the other way, so changes goes first.
    ApcQueue queue;
    DirectoryChangePort port{queue};
    DirectoryChanges changes;
    std::vector<std::byte> buffer;
    uint32_t filter;
};

// What ends a case's reports: a save of an existing file (a modification pair) and a rename of it
// (an old name), so that it shows under either filter.
void EndCase(const Folder& folder) {
    Save(folder.Watched("zz.sentinel"), {"end"});
    fs::rename(folder.Watched("zz.sentinel"), folder.Watched("zz.sentinel.done"));
}

TEST(DirectoryChanges, ReportsWindowsActionsWithFileNames) {
    // change runs once the reader is open; expected holds its records in order, without those of
    // the sentinels. Every case starts from a fresh folder with a.obj in it, so a.obj is a known
    // file and the other names are new.
    struct Case {
        const char* name;
        std::function<void(const Folder&)> change;
        std::vector<Record> expected;
    };
    const Case cases[] = {
        {"new file written in chunks: added once, at the close",
         [](const Folder& f) {
             Save(f.Watched("b.obj"), {"v 0 0 0\n", "v 1 0 0\n", "f 1 2 1\n"});
         },
         {{1, "b.obj"}}},
        {"existing file saved in chunks: first write and close, both at the close",
         [](const Folder& f) {
             // Four writes still give two records: their number follows the save, not its chunks.
             Save(f.Watched("a.obj"), {"v 0 0 0\n", "v 1 0 0\n", "v 0 1 0\n", "f 1 2 3\n"});
         },
         {{3, "a.obj"}, {3, "a.obj"}}},
        {"existing file appended to without truncation",
         [](const Folder& f) {
             Save(f.Watched("a.obj"), {"x", "y"}, O_APPEND);
         },
         {{3, "a.obj"}, {3, "a.obj"}}},
        {"existing file truncated, then written",
         [](const Folder& f) {
             // Opened without O_TRUNC, so that the truncation is a step of its own; together with
             // the write it still counts as one save.
             const int fd = open(f.Watched("a.obj").c_str(), O_WRONLY);
             ASSERT_EQ(ftruncate(fd, 0), 0);
             ASSERT_EQ(write(fd, "new", 3), 3);
             close(fd);
         },
         {{3, "a.obj"}, {3, "a.obj"}}},
        {"two saves in a row",
         [](const Folder& f) {
             Save(f.Watched("a.obj"), {"1", "2"});
             Save(f.Watched("a.obj"), {"3", "4"});
         },
         {{3, "a.obj"}, {3, "a.obj"}, {3, "a.obj"}, {3, "a.obj"}}},
        {"opened for writing, closed unwritten",
         [](const Folder& f) { Save(f.Watched("a.obj"), {}, 0); },
         {}},
        {"touched: opened for writing, times set, closed",
         [](const Folder& f) {
             const int fd = open(f.Watched("a.obj").c_str(), O_WRONLY | O_CREAT, 0644);
             // Null sets both times to now. The content stays as it was, so the close brings no
             // record.
             ASSERT_EQ(futimens(fd, nullptr), 0);
             close(fd);
         },
         {}},
        {"removed", [](const Folder& f) { fs::remove(f.Watched("a.obj")); }, {{2, "a.obj"}}},
        {"removed, then created again",
         [](const Folder& f) {
             // The removal makes the name unknown again, so the save after it reads as added and
             // not as a modification pair.
             fs::remove(f.Watched("a.obj"));
             Save(f.Watched("a.obj"), {"new"});
         },
         {{2, "a.obj"}, {1, "a.obj"}}},
        {"renamed inside the folder",
         [](const Folder& f) { fs::rename(f.Watched("a.obj"), f.Watched("c.obj")); },
         {{4, "a.obj"}, {5, "c.obj"}}},
        {"written under another name, then renamed over it",
         [](const Folder& f) {
             // The a.obj that the rename replaces gets no removal record; only the 5 with its name
             // tells that it has changed.
             Save(f.Watched("a.obj.tmp"), {"new", "er"});
             fs::rename(f.Watched("a.obj.tmp"), f.Watched("a.obj"));
         },
         {{1, "a.obj.tmp"}, {4, "a.obj.tmp"}, {5, "a.obj"}}},
        {"moved out of the folder",
         [](const Folder& f) { fs::rename(f.Watched("a.obj"), f.Outside("a.obj")); },
         {{2, "a.obj"}}},
        {"moved into the folder",
         [](const Folder& f) {
             // This save happens in a folder that is not read, so the move is the first news of
             // d.obj and reads as an addition, not as half of a rename.
             Save(f.Outside("d.obj"), {"d"});
             fs::rename(f.Outside("d.obj"), f.Watched("d.obj"));
         },
         {{1, "d.obj"}}},
        {"links made to a file: added at once",
         [](const Folder& f) {
             // Making a link involves no writing and no close to wait for, unlike a new file.
             fs::create_hard_link(f.Watched("a.obj"), f.Watched("hard.obj"));
             fs::create_symlink(f.Watched("a.obj"), f.Watched("soft.obj"));
         },
         {{1, "hard.obj"}, {1, "soft.obj"}}},
        {"a folder is created and removed",
         [](const Folder& f) {
             // Subfolders bring no records under the reader's default filter, neither when made
             // nor when removed.
             fs::create_directory(f.Watched("sub"));
             fs::remove(f.Watched("sub"));
         },
         {}},
    };
    for (const Case& c : cases) {
        Folder folder;
        // Both files are saved before the Reader opens, which keeps the setup out of the compared
        // records.
        Save(folder.Watched("a.obj"), {"old"});
        Save(folder.Watched("zz.sentinel"), {});
        Reader reader(folder.Watched());
        ASSERT_TRUE(reader.changes.IsOpen());
        c.change(folder);
        EndCase(folder);
        EXPECT_EQ(reader.ReadUntil("zz.sentinel"), c.expected) << c.name;
    }
}

// Holds a.obj open across a whole sentinel step. The first ReadUntil must show nothing of it; the
// second, after the close, must show what an unbroken save would: a pair for an existing file, a
// single addition for a new one.
TEST(DirectoryChanges, AFileWrittenButNotClosedReportsAtItsClose) {
    for (const bool exists : {true, false}) {
        Folder folder;
        if (exists) Save(folder.Watched("a.obj"), {"old"});
        Save(folder.Watched("zz.sentinel"), {});
        Reader reader(folder.Watched());
        const int fd = open(folder.Watched("a.obj").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "v 0 0 0\n", 8), 8);
        EndCase(folder);
        EXPECT_EQ(reader.ReadUntil("zz.sentinel"), std::vector<Record>{}) << exists;
        ASSERT_EQ(write(fd, "v 1 0 0\n", 8), 8);
        close(fd);
        // A second sentinel name, so that records of the first one still to come cannot end this
        // step; they are passed over for their prefix.
        Save(folder.Watched("zz.closed"), {});
        const std::vector<Record> expected = exists
                                                 ? std::vector<Record>{{3, "a.obj"}, {3, "a.obj"}}
                                                 : std::vector<Record>{{1, "a.obj"}};
        EXPECT_EQ(reader.ReadUntil("zz.closed"), expected) << exists;
    }
}

// The open, the truncation and the first write all come before the reader. With writesAfter false,
// the close is the only event of a.obj left to see, and it must still bring the pair, although a
// file opened and closed unwritten while the folder is read brings nothing.
TEST(DirectoryChanges, ASaveUnderWayWhenTheFolderOpensReportsAtItsClose) {
    for (const bool writesAfter : {false, true}) {
        Folder folder;
        Save(folder.Watched("a.obj"), {"old"});
        const int fd = open(folder.Watched("a.obj").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_EQ(write(fd, "v 0 0 0\n", 8), 8);
        Reader reader(folder.Watched());
        if (writesAfter) {
            ASSERT_EQ(write(fd, "v 1 0 0\n", 8), 8);
        }
        close(fd);
        EndCase(folder);
        EXPECT_EQ(reader.ReadUntil("zz.sentinel"), (std::vector<Record>{{3, "a.obj"}, {3, "a.obj"}}))
            << writesAfter;
    }
}

// Makes the same three changes under each filter: an addition and a removal pass as name changes
// only, a save of an existing file as a last write only.
TEST(DirectoryChanges, TheFilterSelectsTheReports) {
    struct Case {
        uint32_t filter;
        std::vector<Record> expected;
    };
    const Case cases[] = {
        {kFileNotifyChangeFileName, {{1, "b.obj"}, {2, "a.obj"}}},
        {kFileNotifyChangeLastWrite, {{3, "c.obj"}, {3, "c.obj"}}},
    };
    for (const Case& c : cases) {
        Folder folder;
        Save(folder.Watched("a.obj"), {"old"});
        Save(folder.Watched("c.obj"), {"old"});
        // Has to exist before the reader opens: saved as a new file, the sentinel would read as
        // added, which the last-write filter leaves out, and the step would never end.
        Save(folder.Watched("zz.sentinel"), {});
        Reader reader(folder.Watched(), 16384, c.filter);
        Save(folder.Watched("b.obj"), {"new"});
        fs::remove(folder.Watched("a.obj"));
        Save(folder.Watched("c.obj"), {"1", "2"});
        EndCase(folder);
        EXPECT_EQ(reader.ReadUntil("zz.sentinel"), c.expected) << std::hex << c.filter;
    }
}

TEST(DirectoryChanges, RecordsThatDoNotFitComeWithTheNextReadsAndPairsStayTogether) {
    Folder folder;
    for (const char* name : {"a.obj", "b.obj", "c.obj"}) Save(folder.Watched(name), {"old"});
    Reader reader(folder.Watched(), 64);  // one pair of a five-letter name (48 bytes) at a time
    for (const char* name : {"a.obj", "b.obj", "c.obj"}) Save(folder.Watched(name), {"new"});
    for (const char* name : {"a.obj", "b.obj", "c.obj"}) {
        // Two records of 24 bytes make 48, and a third would end at 72, past the 64 of the buffer.
        // So each read brings the pair of one file, in the order of the saves.
        const Reader::Completion done = reader.ReadOnce();
        ASSERT_EQ(done.error, kErrorSuccess);
        EXPECT_EQ(done.records, (std::vector<Record>{{3, name}, {3, name}}));
    }
}

TEST(DirectoryChanges, ARecordLargerThanTheBufferIsLost) {
    Folder folder;
    // The name abc.obj alone takes 14 bytes in UTF-16, which leaves too little of the 16 for the
    // head of its record.
    Reader reader(folder.Watched(), 16);
    Save(folder.Watched("abc.obj"), {});
    const Reader::Completion done = reader.ReadOnce();
    EXPECT_EQ(done.error, kErrorSuccess);
    EXPECT_EQ(done.bytes, 0u);
}

TEST(DirectoryChanges, ClosingCompletesThePendingReadAsAborted) {
    Folder folder;
    Reader reader(folder.Watched());
    std::optional<std::pair<uint32_t, uint32_t>> done;
    ASSERT_TRUE(
        reader.changes.Read(reader.buffer, false, reader.filter,
                            [&](uint32_t error, uint32_t bytes) { done.emplace(error, bytes); }));
    reader.changes.Close();
    EXPECT_FALSE(reader.changes.IsOpen());
    EXPECT_FALSE(done.has_value());  // completions run only in a wait
    // The buffer and done have to outlive Close() up to this wait, because the aborted read still
    // calls back.
    reader.WaitFor([&] { return done.has_value(); });
    EXPECT_EQ(done, std::make_pair(kErrorOperationAborted, 0u));
}

// The inotify watches of this process, on every instance.
int InotifyWatches() {
    int count = 0;
    // Linux gives an inotify descriptor one "inotify wd:" line in fdinfo for each watch. The count
    // covers the whole process, so a test that expects 1 may have no second folder open.
    for (const auto& fd : fs::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream in(fd.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("inotify wd:", 0) == 0) ++count;
    }
    return count;
}

// Ends a case's reports in the folder at path, as EndCase does in the watched one.
void EndCaseIn(const fs::path& folder) {
    Save(folder / "zz.sentinel", {"end"});
    fs::rename(folder / "zz.sentinel", folder / "zz.sentinel.done");
}

// Folder names as artists' tools and render farms make them.
const std::vector<std::string> kFolderNames = {"shot", "shot é 01", "ショット 3", " spaced out "};

TEST(DirectoryChanges, AFolderRemovedAndMadeAgainReadsAgain) {
    // Accents, Japanese and outer spaces check that a name survives the conversion to wide
    // characters and is still recognized when the folder returns.
    for (const std::string& name : kFolderNames) {
        SCOPED_TRACE(name);
        ScratchFolder scratch;
        const fs::path shot = scratch.Path() / name;
        fs::create_directory(shot);
        Save(shot / "a.obj", {"x"});
        Reader reader(shot);
        fs::remove_all(shot);
        EXPECT_EQ(reader.ReadOnce().records, (std::vector<Record>{{2, "a.obj"}}));
        EXPECT_EQ(InotifyWatches(), 1);  // the parent, for the folder's coming back
        fs::create_directory(shot);
        // Nothing waits on the queue between making the folder and this save, so b.obj may be
        // complete before the port looks at the new folder. It must still be reported, and only
        // once.
        Save(shot / "b.obj", {"v 0 0 0\n", "f 1 1 1\n"});
        EXPECT_EQ(reader.ReadOnce().records, (std::vector<Record>{{1, "b.obj"}}));
        // The file is known by now, so the same kind of save reads as a pair.
        Save(shot / "b.obj", {"y"});
        EndCaseIn(shot);
        EXPECT_EQ(reader.ReadUntil("zz.sentinel"), (std::vector<Record>{{3, "b.obj"}, {3, "b.obj"}}));
        EXPECT_EQ(InotifyWatches(), 1);  // the folder's, the parent's gone
    }
}

TEST(DirectoryChanges, AFolderRenamedAwayReadsAsItsFilesRemovedAndItsNameIsAwaited) {
    for (const std::string& name : kFolderNames) {
        SCOPED_TRACE(name);
        ScratchFolder scratch;
        const fs::path shot = scratch.Path() / name;
        const fs::path moved = scratch.Path() / (name + ".old");
        fs::create_directory(shot);
        Save(shot / "a.obj", {"x"});
        Reader reader(shot);
        Save(shot / "b.obj", {"y"});  // known from its report, a.obj from the folder
        EXPECT_EQ(reader.ReadOnce().records, (std::vector<Record>{{1, "b.obj"}}));
        fs::rename(shot, moved);
        // The files still exist under the new folder name, but they are gone from the path that is
        // read, so each known one counts as removed.
        EXPECT_EQ(reader.ReadOnce().records, (std::vector<Record>{{2, "a.obj"}, {2, "b.obj"}}));
        Save(moved / "c.obj", {"z"});  // no longer on the path read
        fs::create_directory(shot);
        SleepEx(20, reader.queue);  // the port takes the new folder on before the sentinel
        EndCaseIn(shot);
        EXPECT_EQ(reader.ReadUntil("zz.sentinel"), std::vector<Record>{});
        // This also removes the renamed sentinel of the last step; its record begins with "zz."
        // and is left out.
        fs::remove_all(shot);
        fs::rename(moved, shot);  // the old folder comes back
        SleepEx(20, reader.queue);
        EndCaseIn(shot);
        // All files of the returning folder read as added, including c.obj, which was saved while
        // the folder had its other name.
        EXPECT_EQ(reader.ReadUntil("zz.sentinel"),
                  (std::vector<Record>{{1, "a.obj"}, {1, "b.obj"}, {1, "c.obj"}}));
        EXPECT_EQ(InotifyWatches(), 1);
    }
}

// With several levels gone, the port has to wait at a folder that still exists and move down as
// the path grows. The short waits let it act on each step, so that it also meets the loss of a
// parent it had already reached.
TEST(DirectoryChanges, AFolderIsAwaitedWhileItsParentsAreMadeAgainOneByOne) {
    ScratchFolder scratch;
    const fs::path top = scratch.Path() / "job é";
    const fs::path shot = top / "シーン" / "shot 1";
    fs::create_directories(shot);
    Save(shot / "a.obj", {"x"});
    Reader reader(shot);
    fs::remove_all(top);
    EXPECT_EQ(reader.ReadOnce().records, (std::vector<Record>{{2, "a.obj"}}));
    fs::create_directory(top);
    SleepEx(20, reader.queue);  // the port follows the path one folder down
    fs::create_directory(top / "シーン");
    SleepEx(20, reader.queue);
    fs::rename(top / "シーン", top / "other");  // the parent awaited goes again
    SleepEx(20, reader.queue);
    fs::create_directories(shot);
    // Lets the port reach the folder itself before b.obj is saved in it.
    SleepEx(20, reader.queue);
    Save(shot / "b.obj", {"y"});
    EndCaseIn(shot);
    EXPECT_EQ(reader.ReadUntil("zz.sentinel"), (std::vector<Record>{{1, "b.obj"}}));
    EXPECT_EQ(InotifyWatches(), 1);
}

// The parent is read as well (another linked file lives there): the folder's name comes back as
// the second half of a rename in it.
TEST(DirectoryChanges, AFolderRenamedBackInAParentReadAsWellIsTakenOn) {
    Folder folder;
    const fs::path shot = folder.Watched("shot é");
    fs::create_directory(shot);
    Save(shot / "a.obj", {"x"});
    Reader reader(shot);
    // Only held open, never read: its part is to have the parent watched in its own right while
    // shot is away.
    const DirectoryChanges parent = DirectoryChanges::Open(Utf8ToWide(folder.Watched().string()), reader.port);
    ASSERT_TRUE(parent.IsOpen());
    fs::rename(shot, folder.Watched("old"));
    EXPECT_EQ(reader.ReadOnce().records, (std::vector<Record>{{2, "a.obj"}}));
    fs::rename(folder.Watched("old"), shot);
    SleepEx(20, reader.queue);
    EndCaseIn(shot);
    EXPECT_EQ(reader.ReadUntil("zz.sentinel"), (std::vector<Record>{{1, "a.obj"}}));
    // Ending the wait for the name must not take away the watch that the parent's own reading
    // needs.
    EXPECT_EQ(InotifyWatches(), 2);  // the folder's and the parent's own
}

// Only every third round waits, so events of folders already replaced pile up and are read late.
// How many records come depends on timing; the test therefore checks just the last one and the
// number of watches.
TEST(DirectoryChanges, AFolderMadeAgainManyTimesQuicklyKeepsOneWatch) {
    Folder folder;
    Save(folder.Watched("take.obj"), {"0"});
    Reader reader(folder.Watched());
    for (int round = 1; round <= 30; ++round) {
        fs::remove_all(folder.Watched());
        fs::create_directory(folder.Watched());
        Save(folder.Watched("take.obj"), {std::to_string(round)});
        if (round % 3 == 0) SleepEx(1, reader.queue);  // sometimes read between two rounds
    }
    SleepEx(20, reader.queue);
    EndCase(folder);
    const std::vector<Record> records = reader.ReadUntil("zz.sentinel");
    // back() on an empty vector is undefined, so the test stops here if nothing came.
    ASSERT_FALSE(records.empty());
    EXPECT_NE(records.back().action, kFileActionRemoved) << records.back();  // the file is there
    EXPECT_EQ(InotifyWatches(), 1);
}

TEST(DirectoryChanges, AFolderMadeAgainBeforeThePortReadIsTakenOnWhenAsked) {
    Folder folder;
    Save(folder.Watched("a.obj"), {"x"});
    Reader reader(folder.Watched());
    const std::wstring path = Utf8ToWide(folder.Watched().string());
    fs::remove_all(folder.Watched());
    EXPECT_FALSE(reader.changes.Reads(path));
    fs::create_directory(folder.Watched());
    Save(folder.Watched("b.obj"), {"y"});
    // No wait has run since the folder was made again. The question itself makes the port look,
    // and from then on the new folder is the one read.
    EXPECT_TRUE(reader.changes.Reads(path));
    EndCase(folder);
    EXPECT_EQ(reader.ReadUntil("zz.sentinel"), (std::vector<Record>{{2, "a.obj"}, {1, "b.obj"}}));
    EXPECT_EQ(InotifyWatches(), 1);
}

TEST(DirectoryChanges, RefusedReads) {
    Folder folder;
    Reader reader(folder.Watched());
    EXPECT_FALSE(
        reader.changes.Read(reader.buffer, true, reader.filter, [](uint32_t, uint32_t) {}));
    // Accepted, so the refused read above left nothing pending. This one stays pending, which is
    // why the next is refused.
    ASSERT_TRUE(
        reader.changes.Read(reader.buffer, false, reader.filter, [](uint32_t, uint32_t) {}));
    EXPECT_FALSE(
        reader.changes.Read(reader.buffer, false, reader.filter, [](uint32_t, uint32_t) {}));
    DirectoryChanges closed;
    EXPECT_FALSE(closed.Read(reader.buffer, false, reader.filter, [](uint32_t, uint32_t) {}));
}

// Reads every folder of one port on this thread, each with its own buffer.
struct PortReader {
    Reader::Completion ReadOnce(DirectoryChanges& changes) {
        std::vector<std::byte> buffer(16384);
        std::optional<Reader::Completion> done;
        EXPECT_TRUE(changes.Read(buffer, false, 0x51, [&](uint32_t error, uint32_t bytes) {
            done = Reader::Completion{error, bytes, Parse(buffer, bytes)};
        }));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < deadline) SleepEx(100, queue);
        return done.value_or(Reader::Completion{0xFFFFFFFF, 0, {}});
    }
    ApcQueue queue;
    DirectoryChangePort port{queue};
};

TEST(DirectoryChanges, FoldersOfOnePortReportApart) {
    Folder folder;
    Save(folder.Watched("a.obj"), {"old"});
    PortReader reader;
    DirectoryChanges watched = DirectoryChanges::Open(Utf8ToWide(folder.Watched().string()), reader.port);
    DirectoryChanges outside = DirectoryChanges::Open(Utf8ToWide(folder.Outside("").string()), reader.port);
    DirectoryChanges again = DirectoryChanges::Open(Utf8ToWide(folder.Watched().string()), reader.port);
    ASSERT_TRUE(watched.IsOpen() && outside.IsOpen() && again.IsOpen());
    EXPECT_TRUE(watched.Reads(Utf8ToWide(folder.Watched().string())));
    EXPECT_FALSE(watched.Reads(Utf8ToWide(folder.Outside("").string())));

    // Moved from one folder of the port to another: out of one, into the other.
    fs::rename(folder.Watched("a.obj"), folder.Outside("a.obj"));
    // Each folder sees only its own half of the move, so neither gets the 4 and 5 of a rename.
    EXPECT_EQ(reader.ReadOnce(watched).records, (std::vector<Record>{{2, "a.obj"}}));
    EXPECT_EQ(reader.ReadOnce(outside).records, (std::vector<Record>{{1, "a.obj"}}));
    // The same folder opened a second time has records of its own; the read through watched did
    // not use them up.
    EXPECT_EQ(reader.ReadOnce(again).records, (std::vector<Record>{{2, "a.obj"}}));

    // A folder opened twice reads on when one of them closes.
    again.Close();
    // Closing one of the two must leave the watch that the other still depends on.
    Save(folder.Watched("b.obj"), {"new"});
    EXPECT_EQ(reader.ReadOnce(watched).records, (std::vector<Record>{{1, "b.obj"}}));
}

// Takes a.obj through a save, a touch, an open for reading and a replacement, asking WritesOf
// around each. The serial moves when a save starts and again when it ends, so two equal answers
// taken around a read of the file show that no save came between.
TEST(DirectoryChanges, WritesOfTellsASaveUnderWayFromAWholeOne) {
    Folder folder;
    Save(folder.Watched("a.obj"), {"old"});
    PortReader reader;
    DirectoryChanges changes = DirectoryChanges::Open(Utf8ToWide(folder.Watched().string()), reader.port);
    // The name is found ignoring case; the size is the 3 bytes of "old".
    const FileWrites saved = changes.WritesOf(L"A.OBJ");
    EXPECT_TRUE(saved.Settled());
    EXPECT_EQ(saved.stamp.size, 3);

    const int fd = open(folder.Watched("a.obj").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_EQ(write(fd, "v", 1), 1);
    const FileWrites writing = changes.WritesOf(L"a.obj");  // no wait: what is ready is read
    EXPECT_TRUE(writing.underWay);
    EXPECT_NE(writing.serial, saved.serial);
    close(fd);
    const FileWrites closed = changes.WritesOf(L"a.obj");
    EXPECT_FALSE(closed.underWay);
    EXPECT_NE(closed.serial, writing.serial);

    // Nothing that reports nothing changes it: a touch, an open and close, another file.
    const int touched = open(folder.Watched("a.obj").c_str(), O_WRONLY);
    futimens(touched, nullptr);
    close(touched);
    Save(folder.Watched("b.obj"), {"other"});
    const FileWrites untouched = changes.WritesOf(L"a.obj");
    EXPECT_TRUE(untouched.Settled());
    EXPECT_EQ(untouched.serial, closed.serial);
    EXPECT_FALSE(ReadOneSave(closed, untouched));  // but the touch changed its times

    // Opened by a program that may yet write: found open, its close asks for another read.
    const int opened = open(folder.Watched("a.obj").c_str(), O_RDONLY);
    // An inotify open event does not tell reading from writing, so even this O_RDONLY open has to
    // count as one that may write.
    const FileWrites open = changes.WritesOf(L"a.obj");
    EXPECT_TRUE(open.opened);
    EXPECT_FALSE(ReadOneSave(untouched, open));
    close(opened);
    const FileWrites free = changes.WritesOf(L"a.obj");
    EXPECT_TRUE(free.Settled());
    EXPECT_NE(free.serial, untouched.serial);
    EXPECT_TRUE(ReadOneSave(free, changes.WritesOf(L"a.obj")));

    fs::rename(folder.Watched("b.obj"), folder.Watched("a.obj"));
    // The name now belongs to another file, so what was read from the old one no longer holds.
    EXPECT_NE(changes.WritesOf(L"a.obj").serial, free.serial);
    // The calls to WritesOf took in events but kept their records for this read. The first pair is
    // the truncating save. The second comes from the read-only open that WritesOf found, reported
    // at its close; the touch left nothing.
    EXPECT_EQ(reader.ReadOnce(changes).records,
              (std::vector<Record>{{3, "a.obj"}, {3, "a.obj"}, {1, "b.obj"}, {3, "a.obj"}, {3, "a.obj"},
                                   {4, "b.obj"}, {5, "a.obj"}}));
}

TEST(DirectoryChanges, OpensFoldersOnlyWhenTheyExist) {
    Folder folder;
    Save(folder.Watched("a.obj"), {"x"});
    ApcQueue queue;
    DirectoryChangePort port(queue);
    // Windows separators must lead to the same folder as the slashes of the native path.
    std::wstring backslashed = Utf8ToWide(folder.Watched().string());
    std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
    EXPECT_TRUE(DirectoryChanges::Open(backslashed, port).IsOpen());
    EXPECT_FALSE(
        DirectoryChanges::Open(Utf8ToWide(folder.Watched("missing").string()), port).IsOpen());
    EXPECT_FALSE(
        DirectoryChanges::Open(Utf8ToWide(folder.Watched("a.obj").string()), port).IsOpen());
    EXPECT_FALSE(DirectoryChanges::Open(L"", port).IsOpen());
}

}  // namespace
