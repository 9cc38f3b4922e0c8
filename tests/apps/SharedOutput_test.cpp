// Two runs on one output, and links planted at temporary names: every writer of the command line
// (bake's frames, cache, preview, kvc merge, ofl, scene saves) run twice at once on one output ends with
// each output whole and from one of the runs, and a link planted where a writer once put its
// temporary file is never written through.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TempNames.h"

namespace fs = std::filesystem;

namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    // Only the folder's own entries are read, not subfolders. The iterator's order is unspecified,
    // but the map sorts by file name, so two results compare equal exactly when names and bytes
    // agree.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadWholeFile(e.path());
    return files;
}

// A grid of n × n vertices shifted by k.
void WriteGrid(const fs::path& path, int n, float k) {
    fs::create_directories(path.parent_path());
    std::string text;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) text += "v " + std::to_string(i + k) + " " + std::to_string(j) + " 0\n";
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            // OBJ counts vertices from 1, row by row. With n = 160, i = 1, j = 0 this gives 161
            // and the face 161 162 322: the vertex, its neighbour in the row and the one
            // diagonally across. Each grid cell gets one triangle, and stopping at n - 1 keeps the
            // indices inside the grid.
            const int a = i * n + j + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 1) + "\n";
        }
    std::ofstream(path) << text;
}

// One command under test. The argument builder is called separately for each run, so the same
// entry serves both sequences.
struct Writer {
    const char* name;
    // The arguments of a run of sequence seq ("a" or "b") that writes into folder out.
    std::function<std::vector<std::string>(const fs::path& dir, const std::string& seq, const fs::path& out)> args;
    std::vector<const char*> oldTemporaries;  // where writers once put their temporary files
};

class SharedOutput : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override {
        // Sequence a is shifted by whole numbers (1 to 4) and b by halves (1.5 to 4.5), so the two
        // have equal vertex and face counts but no file in common. A mixed output would therefore
        // show in its bytes.
        for (int i = 1; i <= 4; ++i) {
            WriteGrid(dir / "a" / ("a000" + std::to_string(i) + ".obj"), 160, float(i));
            WriteGrid(dir / "b" / ("b000" + std::to_string(i) + ".obj"), 160, float(i) + 0.5f);
        }
        for (const std::string seq : {"a", "b"}) {
            const std::string first = (dir / seq / (seq + "0001.obj")).string();
            // The first character of the range names the part: "0..1" gives part0.kvc and "2..3"
            // gives part2.kvc, the inputs of the merge entry below.
            for (const char* part : {"0..1", "2..3"})
                ASSERT_EQ(RunKorvane("--quiet cache '" + first + "' --files " + part + " -o '" +
                                     (dir / seq / (std::string("part") + part[0] + ".kvc")).string() + "'")
                              .code,
                          0);
            // The output path is fixed in the script here, so the scene entry ignores its out
            // argument. That works because every caller passes dir / "out".
            std::ofstream(dir / seq / "save.ms")
                << "for i = 1 to 100 do (k = Korvane filename:\"" << first << "\")\nsaveScene \""
                << (dir / "out" / "x.kvs").string() << "\"\n";
        }
    }
    // The output of a run of seq alone, file by file.
    std::map<std::string, std::string> Alone(const std::string& seq) {
        // Starting from an empty folder keeps earlier files out of the result. The run's output
        // stays on disk afterwards, so a test must empty the folder again before its own runs.
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        const CliResult r = RunKorvaneIn(dir.string(), GetParam().args(dir, seq, dir / "out"));
        EXPECT_EQ(r.code, 0) << r.err;
        return FolderBytes(dir / "out");
    }
    ScratchFolder scratch;
    // Initialised from scratch, which must stay declared before it.
    fs::path dir = scratch.Path();
};

const Writer kWriters[] = {
    {"Bake",
     [](const fs::path& dir, const std::string& seq, const fs::path& out) {
         return std::vector<std::string>{"--quiet", "bake", (dir / seq / (seq + "0001.obj")).string(), "--frames",
                                         "0..3", "--out", (out / "f####.ply").string()};
     },
     {".f0000.ply.tmp", ".f0001.ply.tmp"}},
    {"Cache",
     [](const fs::path& dir, const std::string& seq, const fs::path& out) {
         return std::vector<std::string>{"--quiet", "cache", (dir / seq / (seq + "0001.obj")).string(), "-o",
                                         (out / "c.kvc").string()};
     },
     {"c.kvc.partial"}},
    {"Preview",
     [](const fs::path& dir, const std::string& seq, const fs::path& out) {
         return std::vector<std::string>{"--quiet", "preview", (dir / seq / (seq + "0001.obj")).string(), "--frames",
                                         "0..3", "--size", "256", "--out", (out / "p.png").string()};
     },
     {".p.png.tmp"}},
    {"KvcMerge",
     [](const fs::path& dir, const std::string& seq, const fs::path& out) {
         return std::vector<std::string>{"--quiet", "kvc", "merge", (dir / seq / "part2.kvc").string(),
                                         (dir / seq / "part0.kvc").string(), "-o", (out / "m.kvc").string()};
     },
     {".m.kvc.tmp"}},
    {"Ofl",
     [](const fs::path& dir, const std::string& seq, const fs::path& out) {
         std::vector<std::string> args = {"--quiet", "ofl"};
         for (int i = 1; i <= 4; ++i) args.push_back((dir / seq / (seq + "000" + std::to_string(i) + ".obj")).string());
         args.insert(args.end(), {"-o", (out / "l.ofl").string()});
         return args;
     },
     {".l.ofl.tmp"}},
    {"SceneSave",
     [](const fs::path& dir, const std::string& seq, const fs::path&) {
         // The output is named inside save.ms, written by SetUp.
         return std::vector<std::string>{"--quiet", "script", (dir / seq / "save.ms").string()};
     },
     {"x.kvs.partial"}},
};

// Both runs succeed, and each file under a final name is the whole file of one run alone.
TEST_P(SharedOutput, TwoRunsAtOnceLeaveEachOutputWholeFromOneRun) {
    const auto a = Alone("a"), b = Alone("b");
    ASSERT_FALSE(a.empty());
    // If both runs gave the same bytes, the checks below could not tell which run a file came
    // from.
    ASSERT_NE(a, b);
    int fromA = 0, fromB = 0;
    // The overlap of the two processes varies from run to run, so the race is tried several times,
    // each time in an empty folder.
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        CliResult first, second;
        const pid_t other = ::fork();
        // The child runs b while the parent runs a. It leaves through _exit, so the destructors
        // and exit handlers of the copied test process don't run and its buffered output isn't
        // printed twice.
        if (other == 0) {
            const CliResult r = RunKorvaneIn(dir.string(), GetParam().args(dir, "b", dir / "out"));
            ::_exit(r.code == 0 ? 0 : 1);
        }
        first = RunKorvaneIn(dir.string(), GetParam().args(dir, "a", dir / "out"));
        // The child must have ended before the folder is read, or its files could still be
        // changing.
        int status = 0;
        ::waitpid(other, &status, 0);
        EXPECT_EQ(first.code, 0) << first.err;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second run failed";
        const auto now = FolderBytes(dir / "out");
        EXPECT_EQ(now.size(), a.size()) << "a temporary file was left, or a file is missing";
        for (const auto& [name, bytes] : now) {
            // The count comes first because at() throws for a name that run never wrote.
            const bool isA = a.count(name) && a.at(name) == bytes, isB = b.count(name) && b.at(name) == bytes;
            EXPECT_TRUE(isA || isB) << name << " is whole from neither run (" << bytes.size() << " bytes)";
            fromA += isA;
            // A file identical in both runs counts for the first only. The totals are just
            // printed, since which run wins depends on timing.
            fromB += isB && !isA;
        }
    }
    std::printf("%s: files from the first run %d, from the second %d\n", GetParam().name, fromA, fromB);
}

TEST_P(SharedOutput, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough) {
    const auto alone = Alone("a");
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "anyone's file";
    // Opening such a name for writing would follow the link and change the victim, which lies
    // outside the output folder.
    for (const char* name : GetParam().oldTemporaries) fs::create_symlink(victim, dir / "out" / name);
    const CliResult r = RunKorvaneIn(dir.string(), GetParam().args(dir, "a", dir / "out"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadWholeFile(victim), "anyone's file");
    // The links must also survive as links, neither replaced nor removed by the writer.
    for (const char* name : GetParam().oldTemporaries) EXPECT_TRUE(fs::is_symlink(dir / "out" / name)) << name;
    // Only the names from the run alone are compared, so the planted links still in the folder
    // don't count as extra files.
    for (const auto& [name, bytes] : alone) EXPECT_EQ(ReadWholeFile(dir / "out" / name), bytes) << name;
}

// The entry's name becomes the test's suffix, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Writers, SharedOutput, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
