// `korvane script` and `korvane listener` run as users run them: the built program in a folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "tests/support/TestFiles.h"

namespace {

struct RunResult {
    // Stays -1 when the program could not be started, and is also the result when a signal ended
    // it, so it matches no exit code a test expects.
    int exitCode = -1;
    std::string out;
};

// Runs the program with arguments in folder; stdin from input when given. The program's warnings
// (its standard error) are dropped unless withWarnings.
RunResult RunKorvane(const std::string& folder, const std::string& arguments, const std::string& input = "",
                     bool withWarnings = false) {
    // The paths are in single quotes so that spaces in them do no harm, while the arguments are
    // left bare for the shell to split. With && the program does not run in the wrong folder when
    // cd fails.
    std::string command = "cd '" + folder + "' && '" KORVANE_CLI "' --quiet --plugins '" KORVANE_PLUGIN_DIR "' " +
                          arguments + (withWarnings ? " 2>&1" : " 2>/dev/null");
    if (!input.empty()) {
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete before the shell opens it.
        std::ofstream(folder + "/stdin.txt") << input;
        // The plain name is enough because the command has changed to folder by then.
        command += " < stdin.txt";
    }
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    // Read to the end before pclose: a program with more output than the pipe holds would
    // otherwise be stuck or cut off.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code; WEXITSTATUS means something only if the
    // program ended by itself.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A file that cannot be opened gives an empty string, so a missing .expected file shows up as a
// difference in the output.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(KorvaneScript, PipelineScriptWritesItsExpectedOutput) {
    TempFolder folder;
    const std::string fixtures = std::string(KORVANE_FIXTURES) + "/scripts";
    // Everything runs on copies, so what the script writes stays out of the fixtures. Without the
    // recursive option, copy takes the files directly in shots but no folders below it.
    std::filesystem::copy(fixtures + "/shots", folder.Path() + "/shots");
    std::filesystem::copy(fixtures + "/pipeline.ms", folder.Path() + "/pipeline.ms");
    const RunResult run = RunKorvane(folder.Path(), "script pipeline.ms");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ReadFile(fixtures + "/pipeline.expected"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/shots.kvc"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/pipeline.kvs"));
}

// Whole scripts of the kind pipelines run, each with the listener output it must give.
class PipelineScript : public ::testing::TestWithParam<const char*> {};

TEST_P(PipelineScript, WritesItsExpectedOutput) {
    TempFolder folder;
    const std::string fixtures = std::string(KORVANE_FIXTURES) + "/scripts";
    const std::string script = std::string(GetParam()) + ".ms";
    std::filesystem::copy(fixtures + "/shots", folder.Path() + "/shots");
    std::filesystem::copy(fixtures + "/" + script, folder.Path() + "/" + script);
    const std::string input = std::string(GetParam()) + ".csv";  // what a script reads beside it
    if (std::filesystem::exists(fixtures + "/" + input)) std::filesystem::copy(fixtures + "/" + input, folder.Path() + "/" + input);
    const RunResult run = RunKorvane(folder.Path(), "script " + script);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ReadFile(fixtures + "/" + GetParam() + ".expected"));
}

// Each name needs a .ms and an .expected file among the fixtures; the .csv is optional.
INSTANTIATE_TEST_SUITE_P(Fixtures, PipelineScript, ::testing::Values("collect", "retime", "report", "validate", "cacheloop",
                                                                          "organize"));

// A cache saved into a folder that does not exist is false to the script, and a warning says why.
TEST(KorvaneScript, ACacheSavedIntoAMissingFolderNamesTheFolder) {
    TempFolder folder;
    folder.Write("save.ms", "k = Korvane filename:\"shot0001.obj\"\nk.fn.CacheMeshes()\nprint (k.fn.SaveCache \"no/such/a.kvc\")\n");
    folder.Write("shot0001.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The warning goes to standard error, so it is asked for here. The two streams then share one
    // text, which is why the checks below search it instead of comparing it whole.
    const RunResult run = RunKorvane(folder.Path(), "script save.ms", "", true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("false\n"), std::string::npos) << run.out;
    // The message names the resolved folder, while the temporary path may lead through a symbolic
    // link.
    const std::string cwd = std::filesystem::canonical(folder.Path()).string();
    EXPECT_NE(run.out.find("rkKorvane: Cannot save the cache: the folder " + cwd + "/no/such does not exist."), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("not enough space"), std::string::npos) << run.out;
}

// Ctrl-C and SIGTERM stop a running script; the exit code says which (128 + the signal's number).
TEST(KorvaneScript, CtrlCAndTermStopARunningScriptWithTheSignalsExitCode) {
    // SIGINT is 2 and SIGTERM is 15, hence 130 and 143.
    for (const auto& [signal, code] : {std::pair{"INT", 130}, std::pair{"TERM", 143}}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        folder.Write("forever.ms", "print \"started\"\ni = 0\nwhile true do i += 1\n");
        // cd is a command of its own so that the background job is the program and $! its process
        // id. The loop holds the signal back until the script has written something, and the final
        // wait hands the program's exit code on as the shell's. A shell without job control starts
        // background jobs with SIGINT ignored, so the program has to set its own handler for the
        // INT row to pass.
        const std::string command = "cd '" + folder.Path() + "' || exit 9; '" KORVANE_CLI "' --quiet --plugins '" KORVANE_PLUGIN_DIR
                                    "' script forever.ms > out.txt 2>/dev/null & pid=$!; "
                                    "while [ ! -s out.txt ]; do sleep 0.05; done; kill -" + std::string(signal) +
                                    " $pid; wait $pid";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(status), code);
        EXPECT_EQ(ReadFile(folder.Path() + "/out.txt"),
                  "\"started\"\n-- Runtime error: ** interrupted **\n--  In line 3: while true do i += 1\n");
    }
}

TEST(KorvaneScript, CtrlCInTheListenerStopsTheRunningLineOnly) {
    TempFolder folder;
    folder.Write("input.txt", "print \"looping\"; while true do ()\n");
    // Descriptor 3 keeps the pipe's writing end open. Without it the end of cat would close the
    // listener's input, and "print 5" could not follow the interrupt. Closing it at the end is
    // what lets the listener finish.
    const std::string command =
        "cd '" + folder.Path() + "' || exit 9; mkfifo in; '" KORVANE_CLI "' --quiet --plugins '" KORVANE_PLUGIN_DIR
        "' listener < in > out.txt 2>/dev/null & pid=$!; exec 3>in; cat input.txt >&3; "
        "while [ ! -s out.txt ]; do sleep 0.05; done; kill -INT $pid; echo 'print 5' >&3; exec 3>&-; wait $pid";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The listener shows a line's printed text and then its value, so both "looping" and 5 appear
    // twice.
    EXPECT_EQ(ReadFile(folder.Path() + "/out.txt"),
              "\"looping\"\n\"looping\"\n-- Runtime error: ** interrupted **\n"
              "--  In line 1: print \"looping\"; while true do ()\n5\n5\n");
}

TEST(KorvaneScript, AScriptKnowsItsFile) {
    TempFolder folder;
    // The script is started by a relative name, so the true on the second line shows that the path
    // is made absolute.
    folder.Write("me.ms", "print (filenameFromPath (getThisScriptFilename()))\nprint (pathConfig.isAbsolutePath (getThisScriptFilename()))\n");
    const RunResult run = RunKorvane(folder.Path(), "script me.ms");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "\"me.ms\"\ntrue\n");
}

TEST(KorvaneScript, ExitCodeIsNonZeroAfterAnError) {
    TempFolder folder;
    folder.Write("bad.ms", "print 1\nk = Korvane scale:20000\nprint 2\n");
    const RunResult run = RunKorvane(folder.Path(), "script bad.ms");
    EXPECT_EQ(run.exitCode, 1);
    // The 1 printed before the error stays, and the missing 2 shows that the script stopped there.
    EXPECT_EQ(run.out,
              "1\n-- Runtime error: Value out of range: 20000 for scale (-10000 to 10000)\n"
              "--  In line 2: k = Korvane scale:20000\n");

    folder.Write("syntax.ms", "print 1\nprint (\n");
    EXPECT_EQ(RunKorvane(folder.Path(), "script syntax.ms").exitCode, 1);
    EXPECT_EQ(RunKorvane(folder.Path(), "script missing.ms").exitCode, 1);
}

TEST(KorvaneScript, ListenerReadsStdinAndGoesOnAfterErrors) {
    TempFolder folder;
    // The three lines in parentheses are taken as one entry, which is run once the closing one has
    // been read; its value, 5, is shown.
    const RunResult run = RunKorvane(folder.Path(), "listener", "k = Korvane()\nk.nothing\n(\n  k.freeMem = 5\n)\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "$Korvane:Korvane001 @ [0.000000,0.000000,0.000000]\n"
              "-- Runtime error: Unknown property: \"nothing\" in $Korvane:Korvane001 @ [0.000000,0.000000,0.000000]\n"
              "--  In line 1: k.nothing\n"
              "5\n");
}

}  // namespace
