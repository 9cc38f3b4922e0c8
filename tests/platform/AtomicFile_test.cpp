/*
 * Checks the writing of a file under a hidden temporary name beside the final one, which a commit
 * then renames into place, so that readers see the old contents or the new but no half-written
 * file. The temporary name carries process id, host and a running number; the clean-up relies on
 * these to tell what an ended run left from what a live run or another machine still uses. Most
 * tests create an AtomicFile, write through its stream, close that and commit, then look at the
 * final file and at the temporary names remaining in the folder. ReplaceFileContents is checked at
 * the end, as it treats a link at the final name differently.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/RegularFile.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A missing file also reads as an empty string,
// so tests that care about absence ask fs::exists.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes and closes, but does not commit; that stays with the caller.
bool Write(platform::AtomicFile& file, const std::string& bytes) {
    FILE* out = file.OpenStream();
    const bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // The stream is closed even after a short write, as fclose stands before ok. Its result counts
    // too: buffered bytes may reach the disk only here, and so fail only here.
    return out && std::fclose(out) == 0 && ok;
}

// The temporary names in folder.
std::vector<std::string> Temporaries(const fs::path& folder, const std::string& finalName) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (platform::IsAtomicTempName(entry.path().filename().string(), finalName))
            names.push_back(entry.path().filename().string());
    return names;
}

// A process id that no process has: a child that has ended and been reaped.
pid_t EndedPid() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flush of stream buffers copied by fork, so the child
    // cannot print the test program's pending output a second time.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Reaping comes first, since a child that has ended but was not waited for still holds its
    // process id.
    return child;
}

// The host part of this process's temporary name ".frame.obj.PID.HOST.N.tmp".
std::string HostPart(const std::string& tempName) {
    const std::string prefix = ".frame.obj." + std::to_string(::getpid()) + ".";
    // Starting the search 5 from the end skips ".tmp" and finds the dot before the number. In
    // ".frame.obj.12.h.0.tmp" (21 characters) it starts at 16, the "0", and stops at 15; the
    // prefix is 14 long, which leaves "h". Searching from the right also keeps a host name with
    // dots whole.
    const size_t end = tempName.rfind('.', tempName.size() - 5);
    return tempName.substr(prefix.size(), end - prefix.size());
}

// The members depend on each other in this order: the folder exists first, then its path, then the
// final name inside it.
class AtomicFileTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    fs::path dir = scratch.Path();
    std::string final = (dir / "frame.obj").string();
};

TEST_F(AtomicFileTest, TheTemporaryNameIsHiddenBesideTheFinalOneAndCarriesThisRun) {
    platform::AtomicFile file(final);
    ASSERT_TRUE(file.IsOpen());
    const std::string name = fs::path(file.TempPath()).filename().string();
    EXPECT_EQ(fs::path(file.TempPath()).parent_path(), dir);
    EXPECT_EQ(name.rfind(".frame.obj." + std::to_string(::getpid()) + ".", 0), 0u) << name;
    EXPECT_TRUE(platform::IsAtomicTempName(name, "frame.obj"));
    // Near misses: parts left out, a process id or number that is not numeric, an empty host, and
    // a well-formed name that belongs to another final file.
    for (const char* other : {".frame.obj.tmp", "frame.obj.partial", ".frame.obj.12.tmp", ".frame.obj.x.h.1.tmp",
                              ".frame.obj.1.h.x.tmp", ".frame.obj.1..1.tmp", ".other.obj.1.h.1.tmp"})
        EXPECT_FALSE(platform::IsAtomicTempName(other, "frame.obj")) << other;
}

TEST_F(AtomicFileTest, OnlyACommitPublishesAndItReplacesTheOldFile) {
    std::ofstream(final) << "old";
    {
        platform::AtomicFile file(final);
        ASSERT_TRUE(Write(file, "half"));
    }  // dropped without a commit, as a failed write is
    EXPECT_EQ(Read(final), "old");
    EXPECT_TRUE(Temporaries(dir, "frame.obj").empty());

    platform::AtomicFile file(final);
    ASSERT_TRUE(Write(file, "new"));
    // All bytes are written and the stream is closed, yet the final name still shows the old file:
    // only the commit changes it.
    EXPECT_EQ(Read(final), "old");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(final), "new");
    EXPECT_TRUE(Temporaries(dir, "frame.obj").empty());
}

TEST_F(AtomicFileTest, AMissingFolderIsSaidAtCreation) {
    platform::AtomicFile file((dir / "missing" / "frame.obj").string());
    EXPECT_FALSE(file.IsOpen());
    // The constructor's failure is kept in the object, so the caller learns the reason before
    // writing anything, and a later Commit just fails.
    EXPECT_EQ(file.Error(), ENOENT);
    EXPECT_FALSE(file.Commit());
}

// A link planted at the names this run would take next is passed over: its target stays as it was.
TEST_F(AtomicFileTest, APlantedLinkAtATemporaryNameIsNeverWrittenThrough) {
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "precious";
    std::string probe;
    {
        platform::AtomicFile first(final);
        // Only the name is wanted: the file goes at the end of the block, and its number shows
        // where this run's counting stands.
        probe = first.TempPath();
    }
    const std::string stem = probe.substr(0, probe.rfind('.', probe.size() - 5) + 1);
    // stoul stops at the dot of ".tmp", so this is the number the first file had. If it was 4, the
    // links below take 5 to 9.
    const unsigned next = unsigned(std::stoul(probe.substr(stem.size())));
    for (unsigned n = next + 1; n <= next + 5; ++n) fs::create_symlink(victim, stem + std::to_string(n) + ".tmp");
    platform::AtomicFile file(final);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(Write(file, "frame"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_EQ(Read(final), "frame");
    // The published name must be a regular file of its own, not one of the planted links renamed
    // into place.
    EXPECT_FALSE(fs::is_symlink(final));
}

TEST_F(AtomicFileTest, ACommitRefusesATemporaryNameAnotherFileTook) {
    platform::AtomicFile file(final);
    ASSERT_TRUE(Write(file, "mine"));
    // The name now leads to a different file from the one that was written. Committing by name
    // alone would publish those foreign bytes, so the commit has to notice, publish nothing and
    // leave the other file alone.
    fs::remove(file.TempPath());
    std::ofstream(file.TempPath()) << "someone else's";
    EXPECT_FALSE(file.Commit());
    // Read straight after Commit, before another call can overwrite errno.
    EXPECT_EQ(errno, ESTALE);
    EXPECT_FALSE(fs::exists(final));
    EXPECT_EQ(Read(file.TempPath()), "someone else's");
}

TEST_F(AtomicFileTest, ConcurrentWritersOfOneFileLeaveItWholeFromOneOfThem) {
    constexpr int kWriters = 8;
    std::vector<std::string> contents;
    // Each writer has its own letter and its own length, from 200000 times "a" to 200007 times
    // "h", so a mixture of two writers or a cut file equals none of the contents.
    for (int w = 0; w < kWriters; ++w) contents.push_back(std::string(200000 + w, char('a' + w)));
    std::vector<std::thread> writers;
    // Ints, not bools: the elements of a vector<bool> share bytes, and threads setting neighbours
    // would race.
    std::vector<int> committed(kWriters, 0);
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            platform::AtomicFile file(final);
            committed[w] = Write(file, contents[size_t(w)]) && file.Commit();
        });
    for (auto& t : writers) t.join();
    // No writer may fail because of the others. Each has its own temporary file, and whichever
    // commit comes last decides the final contents.
    for (int w = 0; w < kWriters; ++w) EXPECT_TRUE(committed[w]) << w;
    const std::string now = Read(final);
    EXPECT_NE(std::find(contents.begin(), contents.end(), now), contents.end()) << now.size() << " bytes";
    EXPECT_TRUE(Temporaries(dir, "frame.obj").empty());
}

TEST_F(AtomicFileTest, CleanUpRemovesOnlyWhatEndedRunsOfThisHostLeft) {
    platform::AtomicFile live(final);  // a run under way: this process
    // The host part is taken from a real temporary name, so the made-up leftovers below look like
    // this machine's own.
    const std::string host = HostPart(fs::path(live.TempPath()).filename().string());
    const std::string dead = ".frame.obj." + std::to_string(EndedPid()) + "." + host + ".0.tmp";
    const std::string deadLink = ".frame.obj." + std::to_string(EndedPid()) + "." + host + ".1.tmp";
    // The process id has ended here, but that says nothing about a process on another machine, so
    // this file must stay.
    const std::string otherHost = ".frame.obj." + std::to_string(EndedPid()) + ".elsewhere-node.0.tmp";
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "precious";
    std::ofstream(dir / dead) << "left by a killed run";
    fs::create_symlink(victim, dir / deadLink);
    std::ofstream(dir / otherHost) << "a run on another machine";
    for (const char* other : {"frame.obj.partial", ".frame.obj.tmp", ".other.obj.1.h.0.tmp"})
        std::ofstream(dir / other) << "not ours";
    platform::RemoveStaleTemporaries(final);
    EXPECT_FALSE(fs::exists(dir / dead));
    // is_symlink asks about the name itself, where exists would follow the link to the victim. The
    // link must go and its target must stay.
    EXPECT_FALSE(fs::is_symlink(dir / deadLink));
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_TRUE(fs::exists(live.TempPath()));
    EXPECT_TRUE(fs::exists(dir / otherHost));
    for (const char* other : {"frame.obj.partial", ".frame.obj.tmp", ".other.obj.1.h.0.tmp"})
        EXPECT_TRUE(fs::exists(dir / other)) << other;
}

TEST_F(AtomicFileTest, OnePassCleansUpForEveryFinalNameAsked) {
    platform::AtomicFile live(final);
    const std::string host = HostPart(fs::path(live.TempPath()).filename().string());
    // Makes what an ended run of this host would leave for finalName, such as
    // ".f0001.ply.PID.HOST.3.tmp", and returns that name.
    auto leftover = [&](const std::string& finalName) {
        const std::string name = "." + finalName + "." + std::to_string(EndedPid()) + "." + host + ".3.tmp";
        std::ofstream(dir / name) << "left";
        return name;
    };
    const std::string a = leftover("f0001.ply"), b = leftover("f0002.ply"), other = leftover("g0001.ply");
    platform::RemoveStaleTemporariesIn(dir.string(), {"f0001.ply", "f0002.ply", "frame.obj"});
    EXPECT_FALSE(fs::exists(dir / a));
    EXPECT_FALSE(fs::exists(dir / b));
    // Just as dead as the other two, but its final name was not in the list.
    EXPECT_TRUE(fs::exists(dir / other));
    EXPECT_TRUE(fs::exists(live.TempPath()));  // "frame.obj" is asked for too, but its run lives
}

// Any legal final name, up to the 255 bytes a name may have, gets a legal temporary name that is
// found again as its own (by a later run's clean-up too) and told apart from a neighbour's.
TEST_F(AtomicFileTest, EveryLegalFinalNameGetsALegalTemporaryName) {
    struct Case {
        const char* label;
        std::string name;
    };
    const std::string cjk = "東京";  // 3-byte characters: a cut must not split one
    // The pair takes 6 bytes, so the loop ends at 246 and the name with ".obj" has 250.
    std::string cjkName;
    while (cjkName.size() + cjk.size() + 4 <= 255) cjkName += cjk;
    // A temporary name adds at least 11 bytes: four dots, one character each for process id, host
    // and number, and ".tmp". From 250 bytes on that passes 255, so the stem must be shortened.
    // The dotted name is 120 + 1 + 130 + 4 = 255 bytes long.
    const Case cases[] = {
        {"short", "frame.obj"},
        {"250 bytes", std::string(246, 'a') + ".obj"},
        {"251 bytes", std::string(247, 'a') + ".obj"},
        {"255 bytes", std::string(251, 'a') + ".obj"},
        {"255 bytes, dotted", std::string(120, 'a') + "." + std::string(130, 'b') + ".obj"},
        {"CJK", cjkName + ".obj"},
        {"not UTF-8", std::string(200, '\xE9') + std::string(51, '\xFF') + ".obj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_LE(c.name.size(), 255u);
        const std::string path = (dir / c.name).string();
        platform::AtomicFile file(path);
        ASSERT_TRUE(file.IsOpen()) << std::strerror(file.Error());
        const std::string tempName = fs::path(file.TempPath()).filename().string();
        EXPECT_LE(tempName.size(), 255u);
        EXPECT_TRUE(platform::IsAtomicTempName(tempName, c.name));
        // The neighbour differs in its last letter only, which a shortened stem has cut off. The
        // stem therefore needs more than the kept beginning to tell the two apart.
        EXPECT_FALSE(
            platform::IsAtomicTempName(tempName, c.name.substr(0, c.name.size() - 1) + "x"));
        const std::string stem = platform::AtomicTempStem(c.name);
        EXPECT_EQ(tempName.rfind("." + stem + ".", 0), 0u) << tempName;
        EXPECT_TRUE(stem == c.name || stem.rfind(c.name.substr(0, 100), 0) == 0) << stem;
        ASSERT_TRUE(Write(file, c.label));
        ASSERT_TRUE(file.Commit()) << std::strerror(errno);
        EXPECT_EQ(Read(path), c.label);
        EXPECT_TRUE(Temporaries(dir, c.name).empty());
    }
    // A shortened name's cut falls between characters.
    const std::string stem = platform::AtomicTempStem(cjkName + ".obj");
    ASSERT_NE(stem, cjkName + ".obj");
    // The part before "~" is what was kept of the name. With 3 bytes to a character, 198 bytes
    // would be a clean cut and 200 would split one.
    EXPECT_EQ(stem.substr(0, stem.find('~')).size() % 3, 0u) << stem;
}

TEST_F(AtomicFileTest, AFinalNameLongerThanANameMayBeIsRefusedAtCreation) {
    // 252 + 4 = 256 bytes, one too many. The shortened temporary name would be legal, so without a
    // check at creation the error would show only at the rename, after all the writing.
    const std::string name = std::string(252, 'n') + ".obj";
    platform::AtomicFile file((dir / name).string());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Error(), ENAMETOOLONG);
    EXPECT_TRUE(fs::is_empty(dir));
}

// A FIFO or device at the final name ("/dev/null") is never replaced by a file; a link there is
// replaced as a name, its target untouched.
TEST_F(AtomicFileTest, AFifoOrAFolderAtTheFinalNameIsRefusedAtCreation) {
    ASSERT_EQ(::mkfifo((dir / "pipe.kvc").c_str(), 0644), 0);
    fs::create_directory(dir / "folder.kvc");
    for (const auto& [name, error] : {std::pair{"pipe.kvc", platform::kNotRegularFile}, std::pair{"folder.kvc", EISDIR}}) {
        SCOPED_TRACE(name);
        platform::AtomicFile file((dir / name).string());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Error(), error);
        // The refusal must come without leaving a temporary file behind.
        EXPECT_TRUE(Temporaries(dir, name).empty());
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.kvc"));
    const fs::path target = dir / "target.txt";
    std::ofstream(target) << "kept";
    fs::create_symlink(target, dir / "link.kvc");
    platform::AtomicFile file((dir / "link.kvc").string());
    ASSERT_TRUE(Write(file, "new"));
    ASSERT_TRUE(file.Commit());
    // The rename replaced the link itself, so the name is now a file of its own and the old target
    // keeps its contents.
    EXPECT_FALSE(fs::is_symlink(dir / "link.kvc"));
    EXPECT_EQ(Read(target), "kept");
}

TEST_F(AtomicFileTest, CleanUpFindsWhatAnEndedRunLeftForALongName) {
    const std::string longName = std::string(251, 'l') + ".obj";
    // Opened only to learn the host part; its own final name is the short one.
    platform::AtomicFile live(final);
    const std::string host = HostPart(fs::path(live.TempPath()).filename().string());
    // Appended: "." + a temporary string trips GCC 12's -Wrestrict at -O3.
    std::string left = ".";
    // The stem comes from the same function that names real temporaries, so this is what a killed
    // run would have left. The clean-up has only the long name and must arrive at the same
    // shortened stem.
    left.append(platform::AtomicTempStem(longName)).append(".").append(std::to_string(EndedPid()));
    left.append(".").append(host).append(".0.tmp");
    ASSERT_LE(left.size(), 255u);
    std::ofstream(dir / left) << "left";
    ASSERT_TRUE(fs::exists(dir / left));
    platform::RemoveStaleTemporaries((dir / longName).string());
    EXPECT_FALSE(fs::exists(dir / left));
}

TEST_F(AtomicFileTest, ReplacingContentsKeepsTheModeAndWritesThroughALinkAtTheFinalName) {
    const fs::path target = dir / "real.kvs";
    std::ofstream(target) << "old";
    // Under the common umask 022 a new file would get 0644, so finding 0640 afterwards shows that
    // the mode was carried over from the old file.
    fs::permissions(target, fs::perms(0640));
    fs::create_symlink(target, dir / "scene.kvs");
    std::string reason;
    ASSERT_TRUE(platform::ReplaceFileContents((dir / "scene.kvs").wstring(), "new", &reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(dir / "scene.kvs"));
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    // Looked for under the target's name, as the file being replaced is the one the link leads to.
    EXPECT_TRUE(Temporaries(dir, "real.kvs").empty());
}

TEST_F(AtomicFileTest, ReplacingContentsRefusesALinkToAFifoAndLeavesItAsItWas) {
    // Renaming over what the link names would replace a device ("/dev/null") with a file.
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    fs::create_symlink(pipe, dir / "scene.kvs");
    std::string reason;
    EXPECT_FALSE(platform::ReplaceFileContents((dir / "scene.kvs").wstring(), "new", &reason));
    EXPECT_EQ(reason, "not a regular file");
    EXPECT_TRUE(fs::is_fifo(pipe));
    // As above, under the name of the link's target: the refusal leaves no temporary file.
    EXPECT_TRUE(Temporaries(dir, "pipe").empty());
}

}  // namespace
