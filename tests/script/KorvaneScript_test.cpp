// `korvane script` and `korvane listener` run as users run them: the built program in a folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "tests/sequence/TestFiles.h"

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out;
};

// Runs the program with arguments in folder; stdin from input when given.
RunResult RunKorvane(const std::string& folder, const std::string& arguments, const std::string& input = "") {
    std::string command = "cd '" + folder + "' && '" KORVANE_CLI "' --quiet --plugins '" KORVANE_PLUGIN_DIR "' " +
                          arguments + " 2>/dev/null";
    if (!input.empty()) {
        std::ofstream(folder + "/stdin.txt") << input;
        command += " < stdin.txt";
    }
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(KorvaneScript, PipelineScriptWritesItsExpectedOutput) {
    TempFolder folder;
    const std::string fixtures = std::string(KORVANE_FIXTURES) + "/scripts";
    std::filesystem::copy(fixtures + "/shots", folder.Path() + "/shots");
    std::filesystem::copy(fixtures + "/pipeline.ms", folder.Path() + "/pipeline.ms");
    const RunResult run = RunKorvane(folder.Path(), "script pipeline.ms");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ReadFile(fixtures + "/pipeline.expected"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/shots.kvc"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/pipeline.kvs"));
}

TEST(KorvaneScript, ExitCodeIsNonZeroAfterAnError) {
    TempFolder folder;
    folder.Write("bad.ms", "print 1\nk = Korvane scale:20000\nprint 2\n");
    const RunResult run = RunKorvane(folder.Path(), "script bad.ms");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "1\n-- Runtime error: Value out of range: 20000 for scale (-10000 to 10000)\n"
              "--  In line 2: k = Korvane scale:20000\n");

    folder.Write("syntax.ms", "print 1\nprint (\n");
    EXPECT_EQ(RunKorvane(folder.Path(), "script syntax.ms").exitCode, 1);
    EXPECT_EQ(RunKorvane(folder.Path(), "script missing.ms").exitCode, 1);
}

TEST(KorvaneScript, ListenerReadsStdinAndGoesOnAfterErrors) {
    TempFolder folder;
    const RunResult run = RunKorvane(folder.Path(), "listener", "k = Korvane()\nk.nothing\n(\n  k.freeMem = 5\n)\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "$Korvane:Korvane001 @ [0.000000,0.000000,0.000000]\n"
              "-- Runtime error: Unknown property: \"nothing\" in $Korvane:Korvane001 @ [0.000000,0.000000,0.000000]\n"
              "--  In line 1: k.nothing\n"
              "5\n");
}

}  // namespace
