// make-example run in an empty folder: the help and wrong arguments write nothing; a folder
// gets the whole sequence.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// An exitCode of -1 means there is no status to report: the shell could not be started, or it was
// ended by a signal.
struct ExampleRun {
    int exitCode;
    std::string out;
};

// Runs make-example with arguments (for the shell) in folder, stderr to stdout.
ExampleRun MakeExample(const fs::path& folder, const std::string& arguments) {
    // The folder and the program are in single quotes, so spaces in their paths survive. The
    // arguments stay unquoted on purpose: the shell must split "a b" into two arguments and turn
    // an empty text into none. If cd fails, && keeps the program from running in another folder.
    const std::string command =
        "cd '" + folder.string() + "' && '" MAKE_EXAMPLE_EXE "' " + arguments + " 2>&1";
    ExampleRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // The buffer has no terminating zero, so the append needs the count n. Reading to the end
    // before pclose keeps the program from blocking on a full pipe while pclose waits for it.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class MakeExampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of one another's folder.
        // Tests of one process share the name, so SetUp also removes what an aborted run may have
        // left.
        folder = fs::temp_directory_path() / ("korvane_make_example_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    bool Empty() const { return fs::is_empty(folder); }

    fs::path folder;
};

TEST_F(MakeExampleTest, TheHelpAndWrongArgumentsWriteNothing) {
    struct Row {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    for (const Row& row : {
             Row{"--help", 0, "usage: make-example FOLDER"},
             Row{"-h", 0, "usage: make-example FOLDER"},
             Row{"--frames 10", 2, "usage"},
             Row{"--out", 2, "unknown option --out"},
             Row{"", 2, "usage"},
             Row{"a b", 2, "usage"},
         }) {
        SCOPED_TRACE(row.arguments);
        const ExampleRun run = MakeExample(folder, row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.out;
        EXPECT_NE(run.out.find(row.says), std::string::npos) << run.out;
        // The rows share one folder, so a file written by one row makes the rows after it fail
        // too; the first failing row is the one to look at.
        EXPECT_TRUE(Empty()) << "something was written";
    }
}

TEST_F(MakeExampleTest, AFolderGetsTheWholeSequenceAndADashedNameNeedsItsPath) {
    // The leading dash belongs to the folder only: the files inside are named wave, without it.
    // Checking 0048 as present and 0049 as absent fixes the end of the sequence.
    const ExampleRun run = MakeExample(folder, "./-wave");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    for (const char* name : {"wave0001.obj", "wave0048.obj", "wave.mtl", "wave.png", "wave.ofl"})
        EXPECT_TRUE(fs::exists(folder / "-wave" / name)) << name;
    EXPECT_FALSE(fs::exists(folder / "-wave" / "wave0049.obj"));
}

TEST_F(MakeExampleTest, AFolderThatCannotBeMadeIsNamed) {
    // A file where the folder should be: no user, not even root, can make it.
    std::FILE* file = std::fopen((folder / "taken").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const ExampleRun run = MakeExample(folder, "taken/wave");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("make-example: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("taken/wave"), std::string::npos) << run.out;
}

}  // namespace
