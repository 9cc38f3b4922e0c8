// A frame that bake wrote, linked again with the importers' default options, is the mesh that was
// baked: baking it once more writes the same bytes, and the positions are the source's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

class BakeRoundTrip : public ::testing::Test {
protected:
    std::string P(const std::string& name) const { return ShellWord(dir / name); }
    void Bake(const std::string& from, const std::string& to) {
        const CliResult r = RunKorvane("--quiet bake " + P(from) + " --frames 0..0 --out " + P(to));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    ScratchFolder scratch;
    fs::path dir = scratch.Path();
};

// A Y-up source (as exporters write OBJ) with normals, UVs and colours off the axes, so a quarter
// turn anywhere changes the bytes.
TEST_F(BakeRoundTrip, ABakedFrameReadsBackAsWritten) {
    std::ofstream(dir / "source.obj") << "v 0.5 1.25 -2 1 0 0\nv 3 -0.75 4.5 0 1 0\nv -1 2 0.125 0 0 1\n"
                                      << "vt 0.25 0.5\nvt 1 0\nvt 0 1\nvn 0.6 0.8 0\nvn 0 -0.6 0.8\nvn 0.8 0 -0.6\n"
                                      << "f 1/1/1 2/2/2 3/3/3\n";
    for (const char* type : {"obj", "ply"}) {
        SCOPED_TRACE(type);
        const std::string first = std::string("first.") + type, again = std::string("again.") + type;
        Bake("source.obj", first);
        Bake(first, again);
        EXPECT_EQ(ReadWholeFile(dir / again), ReadWholeFile(dir / first));
    }
    // The other writer reads the same mesh.
    Bake("first.obj", "cross.ply");
    EXPECT_EQ(ReadWholeFile(dir / "cross.ply"), ReadWholeFile(dir / "first.ply"));
    // Written in the source's own axis: its positions and normals come back as its text wrote them.
    const std::string obj = ReadWholeFile(dir / "first.obj");
    EXPECT_NE(obj.find("\nv 0.5 1.25 -2 "), std::string::npos) << obj;
    EXPECT_NE(obj.find("\nvn 0 -0.6 0.8\n"), std::string::npos) << obj;
}

}  // namespace
