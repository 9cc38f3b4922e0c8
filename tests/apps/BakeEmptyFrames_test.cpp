// Frames that a bake writes without a mesh (out of the sequence's range, with the out-of-range
// setting blank) are named in one line: an empty file written silently would pass for a frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(BakeEmptyFrames, AreNamedWithTheirReason) {
    ScratchFolder scratch;
    const fs::path dir = scratch.Path();
    // An exporter's unpadded names: wave1 ... wave12 play as the nine of one digit.
    for (int i = 1; i <= 12; ++i)
        std::ofstream(dir / ("wave" + std::to_string(i) + ".obj")) << "v 0 0 " << i << "\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::string name = ShellWord(dir / "wave1.obj");
    const std::string out = " --out '" + (dir / "out" / "f##.obj").string() + "'";
    struct Row {
        const char* options;
        const char* line;  // empty: no line
    } rows[] = {
        {"--frames 0..11 --out-of-range blank",
         "korvane: frames 9..11 were written empty: after the sequence's 9 files, where the out-of-range setting is blank\n"},
        {"--frames 0..11:2 --out-of-range blank",
         "korvane: frame 10 was written empty: after the sequence's 9 files, where the out-of-range setting is blank\n"},
        {"--frames -2..12:3 --start 0 --type custom-start --out-of-range blank",
         "korvane: frames -2, 10 were written empty: outside the sequence's 9 files, where the out-of-range setting is "
         "blank\n"},
        {"--frames 0..11 --out-of-range hold", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options);
        const CliResult r = RunKorvane("--quiet bake " + name + " " + row.options + out);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, row.line);
    }
}

}  // namespace
