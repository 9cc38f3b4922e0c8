// korvane-studio --screenshot under xvfb-run: a linked sequence shows its mesh and the icon's
// sequence number, read from the pixels of two frames.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/studio/StudioApp.h"

namespace fs = std::filesystem;

namespace {

// A sphere of radius 30 about the origin, the same in every file, so that two frames differ only
// in their status text.
void WriteSphere(const fs::path& path) {
    constexpr int kRings = 16, kSegments = 32;
    constexpr double kPi = 3.14159265358979323846;
    std::ofstream out(path);
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const double phi = kPi * r / kRings, theta = 2 * kPi * s / kSegments;
            out << "v " << 30 * std::sin(phi) * std::cos(theta) << ' ' << 30 * std::cos(phi) << ' '
                << 30 * std::sin(phi) * std::sin(theta) << '\n';
        }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const int a = r * kSegments + s + 1, b = r * kSegments + (s + 1) % kSegments + 1;
            out << "f " << a << ' ' << b << ' ' << b + kSegments << '\n';
            out << "f " << a << ' ' << b + kSegments << ' ' << a + kSegments << '\n';
        }
}

bool HaveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

QImage Screenshot(const fs::path& dir, const fs::path& file, int frame) {
    const fs::path out = dir / ("frame" + std::to_string(frame) + ".png");
    // The test runs offscreen; the studio needs the X server's OpenGL.
    // Under the sanitizers, leaks of the X, D-Bus and GL libraries the real window loads (and
    // unloads) are not ours to judge here; the pixels are.
    const std::string command = "env -u QT_QPA_PLATFORM ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" xvfb-run -a -s '-screen 0 1600x1000x24' '" +
                                std::string(KORVANE_STUDIO_EXE) + "' --screenshot '" +
                                out.string() + "' '" + file.string() + "' --frame " +
                                std::to_string(frame) + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return QImage(QString::fromStdString(out.string()));
}

// The viewport lies in the window's upper left, left of the command panel and above the time bar.
const QRect kViewport(0, 30, 900, 560);

bool Shaded(const QColor& c) {
    return c.blue() - c.red() > 40;
}  // the default wire colour is blue
bool White(const QColor& c) {
    return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

TEST(Screenshot, ShowsTheMeshAndTheSequenceNumberOfTheFrame) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    StudioApp();
    const fs::path dir =
        fs::temp_directory_path() / ("korvane_studio_shot_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ball%04d.obj", i);
        WriteSphere(dir / name);
    }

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

}  // namespace
