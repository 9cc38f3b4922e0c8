// OBJ sequences shaped like what exporters write, run through the command-line host as users run
// it. Exporters that write only each frame's distinct normals: the vn count changes from frame to
// frame (a wave), or stays while the faces switch which normal they name (a folding strip); both
// blend per corner, and info says so. A remesh that renumbers its vertices keeps their count but
// does not blend: the nearer file is shown, and info and the log say why.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/ExporterFixtures.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

// What a baked OBJ holds: positions, normals, and per triangle corner its vertex and normal
// (0-based; -1 for a corner without a normal).
struct ObjMesh {
    std::vector<Vec> positions, normals;
    std::vector<std::array<int, 3>> faceVerts, faceNormals;
};

// Reads only v, vn and f lines, and takes the first three corners of each face. A file that cannot
// be opened gives an empty mesh, which the size checks in the test then report; a face with fewer
// than three corners makes std::stoi throw.
ObjMesh ReadObj(const fs::path& path) {
    ObjMesh m;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        Vec v;
        if (tag == "v" && (words >> v.x >> v.y >> v.z)) m.positions.push_back(v);
        if (tag == "vn" && (words >> v.x >> v.y >> v.z)) m.normals.push_back(v);
        if (tag != "f") continue;
        std::array<int, 3> verts{}, normals{-1, -1, -1};
        for (int k = 0; k < 3; ++k) {
            std::string corner;
            words >> corner;
            // std::stoi stops at the first slash, so "5//7" gives vertex 4 here.
            verts[k] = std::stoi(corner) - 1;
            const size_t last = corner.rfind('/');
            // A normal needs two slashes: "5//7" has its last slash behind its first and gives
            // normal 6, while in "5/2" they are the same slash, so the 2 is a texture index and
            // the normal stays -1.
            if (last != std::string::npos && corner.find('/') != last)
                normals[k] = std::stoi(corner.substr(last + 1)) - 1;
        }
        m.faceVerts.push_back(verts);
        m.faceNormals.push_back(normals);
    }
    return m;
}

int CountLines(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    int count = 0;
    // rfind with position 0 can match only at the start of the line, and each match adds 1.
    for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0;
    return count;
}

// The cells of a CSV table's column (none of them quoted), by the header's name.
std::vector<std::string> Column(const std::string& csv, const std::string& name) {
    const auto cells = [](const std::string& line) {
        std::vector<std::string> out(1);
        for (char c : line) {
            if (c == ',')
                out.emplace_back();
            else
                out.back().push_back(c);
        }
        return out;
    };
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> header = cells(line);
    const size_t at = std::find(header.begin(), header.end(), name) - header.begin();
    std::vector<std::string> column;
    while (std::getline(lines, line)) {
        const std::vector<std::string> row = cells(line);
        column.push_back(at < row.size() ? row[at] : "(missing)");
    }
    return column;
}

// The vector must not be zero: the division would give NaN, which fails every ExpectNear.
Vec Unit(Vec v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

void ExpectNear(const Vec& actual, const Vec& expected, double tolerance,
                const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << where;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << where;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << where;
}

class ExporterSequenceBlend : public ::testing::Test {
protected:
    void Write(const std::vector<ExporterFixture>& files) {
        sequence = files;
        WriteExporterFiles(sequence, scratch.Path());
    }
    std::string First() const {
        return ShellWord(scratch.Path() / sequence.front().file.name);
    }
    CliResult Info() const { return RunKorvane("info " + First() + " --meshes --format csv"); }
    // Frames 0 to 2 (n - 1) at rate 0.5, blending: every odd frame half-way between two files.
    std::vector<ObjMesh> BakeHalfFrames(const std::string& options = "") {
        const fs::path out = scratch.Path() / "out";
        const int last = 2 * (int(sequence.size()) - 1);
        baked = RunKorvane(options + " --quiet bake " + First() + " --frames 0.." + std::to_string(last) +
                           " --rate 0.5 --blend --out '" + (out / "b####.obj").string() + "'");
        EXPECT_EQ(baked.code, 0) << baked.err;
        std::vector<ObjMesh> frames;
        for (int f = 0; f <= last; ++f) frames.push_back(ReadObj(out / ("b000" + std::to_string(f) + ".obj")));
        return frames;
    }
    // Each half frame's positions are the mean of its neighbours' and each corner's normal the
    // normalised mean of theirs at that corner.
    void ExpectHalfFramesAreTheMean() {
        const std::vector<ObjMesh> frames = BakeHalfFrames();
        for (size_t half = 1; half + 1 < frames.size(); half += 2) {
            const ObjMesh &a = frames[half - 1], &h = frames[half], &b = frames[half + 1];
            const std::string frame = "frame " + std::to_string(half);
            ASSERT_EQ(h.positions.size(), size_t(sequence[0].vertices)) << frame;
            ASSERT_EQ(h.positions.size(), a.positions.size()) << frame;
            ASSERT_EQ(h.positions.size(), b.positions.size()) << frame;
            ASSERT_EQ(h.faceVerts.size(), size_t(sequence[0].faces)) << frame;
            ASSERT_EQ(h.faceVerts, a.faceVerts) << frame << ": the faces are A's";
            ASSERT_EQ(a.faceVerts, b.faceVerts) << frame;
            int moved = 0;
            for (size_t i = 0; i < h.positions.size(); ++i) {
                const Vec &p = a.positions[i], &q = b.positions[i];
                moved += p.x != q.x || p.y != q.y || p.z != q.z;
                ExpectNear(h.positions[i], {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2}, 1e-6,
                           frame + ", vertex " + std::to_string(i));
            }
            EXPECT_GT(moved, 0) << frame << ": the sequence moves, so a snap would show";
            for (size_t f = 0; f < h.faceVerts.size(); ++f)
                for (int k = 0; k < 3; ++k) {
                    const std::string where =
                        frame + ", face " + std::to_string(f) + " corner " + std::to_string(k);
                    const int nh = h.faceNormals[f][k], na = a.faceNormals[f][k], nb = b.faceNormals[f][k];
                    ASSERT_TRUE(nh >= 0 && na >= 0 && nb >= 0) << where;
                    const Vec &p = a.normals[na], &q = b.normals[nb];
                    ExpectNear(h.normals[nh], Unit({p.x + q.x, p.y + q.y, p.z + q.z}), 1e-6, where);
                }
        }
    }

    ScratchFolder scratch;
    std::vector<ExporterFixture> sequence;
    CliResult baked;
};

TEST_F(ExporterSequenceBlend, WaveWithItsOwnNormalCountPerFrameBlendsPerCorner) {
    Write(ExporterObjSequence(3));
    std::set<int> normalCounts;
    for (const ExporterFixture& frame : sequence) normalCounts.insert(CountLines(frame.file.bytes, "vn "));
    ASSERT_EQ(normalCounts.size(), sequence.size()) << "each frame has its own number of normals";
    const CliResult r = Info();
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<std::string> blends = {"yes (normals per corner)", "yes (normals per corner)", ""},
                                   none = {"", "", ""};
    EXPECT_EQ(Column(r.out, "blends_with_next"), blends);
    EXPECT_EQ(Column(r.out, "why_no_blend"), none);
    EXPECT_EQ(Column(r.out, "error"), none) << "every file imported";
    ExpectHalfFramesAreTheMean();
}

// Normal i of one frame is not normal i of the next where the faces switch normals: the quad that
// folds up between two frames must tilt its normals half-way, not keep the flat one.
TEST_F(ExporterSequenceBlend, FoldingStripWithEqualNormalCountsBlendsPerCorner) {
    Write(ExporterFoldingStrip(3));
    for (const ExporterFixture& frame : sequence) ASSERT_EQ(CountLines(frame.file.bytes, "vn "), 2);
    const CliResult r = Info();
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<std::string> blends = {"yes (normals per corner)", "yes (normals per corner)", ""};
    EXPECT_EQ(Column(r.out, "blends_with_next"), blends);
    ExpectHalfFramesAreTheMean();

    const std::vector<ObjMesh> frames = BakeHalfFrames();
    int tilted = 0;  // corners of the half frame whose normal lies between flat and folded
    for (size_t f = 0; f < frames[1].faceVerts.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const Vec& n = frames[1].normals[frames[1].faceNormals[f][k]];
            const Vec& before = frames[0].normals[frames[0].faceNormals[f][k]];
            tilted += std::abs(n.x * before.x + n.y * before.y + n.z * before.z - std::cos(M_PI / 8)) < 1e-4;
        }
    EXPECT_EQ(tilted, 6) << "the two triangles of the quad that folds";
}

// The remesh keeps its vertex count but renumbers two rows: no blend, the nearer file at every
// half frame, and one log line for the pair however many frames fall between its files.
TEST_F(ExporterSequenceBlend, RenumberedRemeshSnapsAndSaysWhy) {
    Write(ExporterRemeshPair());
    const CliResult r = Info();
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<std::string> blends = {"no", ""}, why = {"faces differ from face 16", ""},
                                   vertices = {"25", "25"};
    EXPECT_EQ(Column(r.out, "vertices"), vertices);
    EXPECT_EQ(Column(r.out, "blends_with_next"), blends);
    EXPECT_EQ(Column(r.out, "why_no_blend"), why);

    const std::vector<ObjMesh> frames = BakeHalfFrames();
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 0; i < frames[1].positions.size(); ++i)
        ExpectNear(frames[1].positions[i], frames[2].positions[i], 0, "vertex " + std::to_string(i) + " is B's");

    const CliResult log = RunKorvane("--verbose 2 bake " + First() + " --frames 0..4 --rate 0.25 --blend --out '" +
                                     (scratch.Path() / "quarter" / "q####.obj").string() + "'");
    ASSERT_EQ(log.code, 0) << log.err;
    const std::string line = "blob_0002.obj do not blend: faces differ from face 16";
    const size_t at = log.out.find(line);
    EXPECT_NE(at, std::string::npos) << log.out;
    EXPECT_EQ(log.out.find(line, at + 1), std::string::npos) << "once for the pair: " << log.out;
}

}  // namespace
