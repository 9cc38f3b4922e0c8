// korvane-studio's command line as a user meets it: the help without a display, a run without
// one, a screenshot run that meets a message box, and scripts that ask about other times or
// change the playback before the picture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/studio/RunStudio.h"
#include "tests/studio/SphereFiles.h"
#include "tests/studio/StudioApp.h"

namespace fs = std::filesystem;

namespace {

class StudioCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvane_studio_cli_" + std::to_string(::getpid()));
        first = WriteSphereSequence(dir, 10);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Script(const std::string& text) {
        const fs::path path = dir / "s.ms";
        std::ofstream(path) << text;
        return path;
    }
    // Appended in place: the chain of temporaries trips GCC 12's -Wrestrict at -O3.
    std::string Quoted(const fs::path& path) {
        std::string word = "'";
        word += path.string();
        word += '\'';
        return word;
    }

    fs::path dir, first;
};

TEST_F(StudioCommandLine, WithoutADisplayTheHelpIsPrintedAndARunSaysWhatIsMissing) {
    struct Row {
        const char* arguments;
        int exitCode;
        const char* out;  // what stdout holds
        const char* err;  // what stderr holds
    };
    for (const Row& row : {
             Row{"--help", 0, "--screenshot <OUT.png>", ""},
             Row{"-h", 0, "[SCENE|FILE]", ""},
             Row{"", 1, "", "no display"},
             Row{"--screenshot out.png", 1, "", "xvfb-run"},
         }) {
        SCOPED_TRACE(row.arguments);
        const StudioRun run = RunStudio(row.arguments, false);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_NE(run.out.find(row.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
    }
}

TEST_F(StudioCommandLine, AScreenshotRunPrintsAMessageBoxInsteadOfWaitingAndFails) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path out = dir / "folder.png";
    // A folder is no mesh file: the object says so in a box that no one would answer.
    const StudioRun run = RunStudio("--screenshot " + Quoted(out) + " " + Quoted(dir));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("is not a supported File-Type"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(out)) << "the picture is still taken";
}

TEST_F(StudioCommandLine, AFifoAsTheScriptOrTheSceneIsRefusedWithoutWaitingOnIt) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    // Opening a FIFO to read blocks until a writer comes: the run never ended.
    ASSERT_EQ(::mkfifo((dir / "pipe.ms").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.kvs").c_str(), 0644), 0);
    const StudioRun script =
        RunStudio("--script " + Quoted(dir / "pipe.ms") + " --screenshot " + Quoted(dir / "s.png") + " " + Quoted(first));
    EXPECT_EQ(script.exitCode, 1) << script.err;
    EXPECT_NE(script.err.find("pipe.ms: not a regular file"), std::string::npos) << script.err;
    const StudioRun scene = RunStudio("--screenshot " + Quoted(dir / "k.png") + " " + Quoted(dir / "pipe.kvs"));
    EXPECT_EQ(scene.exitCode, 1) << scene.err;
    EXPECT_NE(scene.err.find("pipe.kvs"), std::string::npos) << scene.err;
}

TEST_F(StudioCommandLine, AtTimeAnswersForThatTimeFromTheFirstQueryOn) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    // The linked object, whose rollups are open, and one the script creates.
    const fs::path script = Script(
        "k = $\n"
        "for i = 1 to 2 do print (at time 5 filenameFromPath (k.fn.GetCurrentFile()))\n"
        "print (at time 8 filenameFromPath (k.fn.GetCurrentFile()))\n"
        "m = Korvane filename:\"" +
        first.string() +
        "\"\n"
        "for i = 1 to 2 do print (at time 3 filenameFromPath (m.fn.GetCurrentFile()))\n");
    const StudioRun run = RunStudio("--script " + Quoted(script) + " --screenshot " +
                                    Quoted(dir / "t.png") + " " + Quoted(first));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "\"ball0006.obj\"\n\"ball0006.obj\"\n\"ball0009.obj\"\n\"ball0004.obj\"\n\"ball0004."
              "obj\"\n");
}

TEST_F(StudioCommandLine, AScriptThatChangesThePlaybackLeavesTheFramesMeshInThePicture) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    StudioApp();
    const fs::path out = dir / "rate.png";
    const StudioRun run =
        RunStudio("--script " + Quoted(Script("$.playbackRate = 0.5\n")) + " --screenshot " +
                  Quoted(out) + " " + Quoted(first) + " --frame 12");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("Recursive repaint"), std::string::npos) << run.err;
    const QImage image(QString::fromStdString(out.string()));
    ASSERT_FALSE(image.isNull());
    int shaded = 0;
    for (int y = 30; y < 590; ++y)
        for (int x = 0; x < 900; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (ShadedPixel(c.red(), c.green(), c.blue())) ++shaded;
        }
    // Frame 12 at rate 0.5 plays the seventh of the ten files.
    EXPECT_GT(shaded, 5000);
}

}  // namespace
