// korvane-studio --screenshot under xvfb-run: a linked sequence shows its mesh and the icon's
// sequence number, read from the pixels of two frames; a --script runs before the picture, its
// output on stdout, and the time slider shows the frame it set.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "tests/studio/RunStudio.h"
#include "tests/studio/SphereFiles.h"
#include "tests/studio/StudioApp.h"

namespace fs = std::filesystem;

namespace {

// The pieces one after another, appended in place: chains of + on temporaries trip GCC 12's
// -Wrestrict at -O3.
std::string Joined(std::initializer_list<std::string> pieces) {
    std::string whole;
    for (const std::string& piece : pieces) whole += piece;
    return whole;
}

// Runs the studio with arguments; returns its stdout.
std::string StudioOutput(const std::string& arguments) {
    const StudioRun run = RunStudio(arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.err;
    return run.out;
}

QImage Screenshot(const fs::path& dir, const fs::path& file, int frame) {
    const fs::path out = dir / Joined({"frame", std::to_string(frame), ".png"});
    StudioOutput(Joined({"--screenshot '", out.string(), "' '", file.string(), "' --frame ", std::to_string(frame)}));
    return QImage(QString::fromStdString(out.string()));
}

// The time slider's filled groove, from its start to the handle: the longest run of the
// highlight colour in a row of the time bar, below the viewport.
int SliderFill(const QImage& image) {
    int longest = 0;
    for (int y = 450; y < 650 && y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < 950 && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            run = c.blue() > 150 && c.blue() - c.red() > 60 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The viewport lies in the window's upper left, left of the command panel and above the time bar.
const QRect kViewport(0, 30, 900, 480);

bool Shaded(const QColor& c) {
    return ShadedPixel(c.red(), c.green(), c.blue());
}
bool White(const QColor& c) {
    return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

TEST(Screenshot, ShowsTheMeshAndTheSequenceNumberOfTheFrame) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    StudioApp();
    const fs::path dir =
        fs::temp_directory_path() / Joined({"korvane_studio_shot_", std::to_string(::getpid())});
    WriteSphereSequence(dir, 10);

    const QImage a = Screenshot(dir, dir / "ball0001.obj", 3);
    const QImage b = Screenshot(dir, dir / "ball0001.obj", 7);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());

    int shaded = 0, changedWhite = 0;
    for (int y = kViewport.top(); y <= kViewport.bottom(); ++y)
        for (int x = kViewport.left(); x <= kViewport.right(); ++x) {
            const QColor pa = a.pixelColor(x, y), pb = b.pixelColor(x, y);
            if (Shaded(pa)) ++shaded;
            if (pa != pb && (White(pa) || White(pb))) ++changedWhite;
        }
    // The sphere covers a good part of the view; the two frames differ in the white digits.
    EXPECT_GT(shaded, 5000);
    EXPECT_GT(changedWhite, 5);
    fs::remove_all(dir);
}

TEST(Screenshot, AScriptRunsBeforeThePictureAndTheSliderShowsItsFrame) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    StudioApp();
    const fs::path dir =
        fs::temp_directory_path() / Joined({"korvane_studio_script_", std::to_string(::getpid())});
    const fs::path first = WriteSphereSequence(dir, 40);
    const auto shotAt = [&](int frame, std::string* output) {
        const fs::path script = dir / Joined({"s", std::to_string(frame), ".ms"});
        std::ofstream(script) << "format \"sel %\\n\" $.name\nsliderTime = " << frame
                              << "\nf = $.fn.GetCurrentFile()\n"
                              << "format \"file %\\n\" (if f == undefined then f else filenameFromPath f)\n";
        const fs::path out = dir / Joined({"script", std::to_string(frame), ".png"});
        *output = StudioOutput(Joined({"--script '", script.string(), "' --screenshot '", out.string(), "' '", first.string(), "'"}));
        return QImage(QString::fromStdString(out.string()));
    };
    std::string early, later, past;
    const QImage at3 = shotAt(3, &early);
    const QImage at30 = shotAt(30, &later);
    const QImage at70 = shotAt(70, &past);
    EXPECT_EQ(early, "sel Korvane001\nfile ball0004.obj\n");
    EXPECT_EQ(later, "sel Korvane001\nfile ball0031.obj\n");
    // Past the sequence's 40 files the default out-of-range type shows nothing.
    EXPECT_EQ(past, "sel Korvane001\nfile undefined\n");
    ASSERT_FALSE(at3.isNull());
    ASSERT_FALSE(at30.isNull());
    ASSERT_FALSE(at70.isNull());
    // The slider of the sequence's frames 0 to 39 is filled to its frame: ten times as far at 30
    // as at 3.
    const int fill3 = SliderFill(at3), fill30 = SliderFill(at30);
    EXPECT_GT(fill3, 0);
    EXPECT_NEAR(double(fill30) / std::max(fill3, 1), 10.0, 3.0) << fill3 << " " << fill30;
    const auto shaded = [](const QImage& image) {
        int n = 0;
        for (int y = kViewport.top(); y <= kViewport.bottom(); ++y)
            for (int x = kViewport.left(); x <= kViewport.right(); ++x)
                if (Shaded(image.pixelColor(x, y))) ++n;
        return n;
    };
    EXPECT_GT(shaded(at3), 5000);
    EXPECT_GT(shaded(at30), 5000);
    EXPECT_LT(shaded(at70), 100);
    fs::remove_all(dir);
}

}  // namespace
