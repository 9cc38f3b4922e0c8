// An OBJ sequence shaped like what exporters that write only each frame's distinct normals give
// (the vn count changes from frame to frame, vertices and faces do not), run through the
// command-line host as users run it: it blends, and info says how.
#include <gtest/gtest.h>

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
            verts[k] = std::stoi(corner) - 1;
            const size_t last = corner.rfind('/');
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
    for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0;
    return count;
}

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
    void SetUp() override {
        sequence = ExporterObjSequence(3);
        WriteExporterFiles(sequence, scratch.Path());
        std::set<int> normalCounts;
        for (const ExporterFixture& frame : sequence)
            normalCounts.insert(CountLines(frame.file.bytes, "vn "));
        ASSERT_EQ(normalCounts.size(), sequence.size())
            << "each frame has its own number of normals";
    }
    std::string First() const {
        return "'" + (scratch.Path() / sequence.front().file.name).string() + "'";
    }

    ScratchFolder scratch;
    std::vector<ExporterFixture> sequence;
};

TEST_F(ExporterSequenceBlend, InfoSaysEveryPairBlendsWithNormalsPerCorner) {
    const CliResult r = RunKorvane("info " + First() + " --meshes --format csv");
    ASSERT_EQ(r.code, 0) << r.out;
    std::istringstream lines(r.out);
    std::string header, row;
    std::getline(lines, header);
    ASSERT_EQ(header.substr(header.rfind(',') + 1), "error");  // after blends_with_next
    std::vector<std::string> blends;
    while (std::getline(lines, row)) {
        EXPECT_EQ(row.back(), ',') << row;  // every file imported: no error
        row.pop_back();
        blends.push_back(row.substr(row.rfind(',') + 1));
    }
    const std::vector<std::string> expected = {"yes (normals per corner)",
                                               "yes (normals per corner)", ""};
    EXPECT_EQ(blends, expected);
}

// At rate 0.5 every odd frame lies half-way between two files: its positions are the mean of its
// neighbours' and each corner's normal the normalised mean of theirs at that corner.
TEST_F(ExporterSequenceBlend, HalfFramesAreTheMeanOfTheirNeighbours) {
    const fs::path out = scratch.Path() / "out";
    const CliResult r =
        RunKorvane("--quiet bake " + First() + " --frames 0..4 --rate 0.5 --blend --out '" +
                   (out / "b####.obj").string() + "'");
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<ObjMesh> baked;
    for (int f = 0; f <= 4; ++f)
        baked.push_back(ReadObj(out / ("b000" + std::to_string(f) + ".obj")));

    for (int half : {1, 3}) {
        const ObjMesh &a = baked[half - 1], &h = baked[half], &b = baked[half + 1];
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
        EXPECT_GT(moved, 0) << frame << ": the wave moves, so a snap would show";
        for (size_t f = 0; f < h.faceVerts.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                const std::string where =
                    frame + ", face " + std::to_string(f) + " corner " + std::to_string(k);
                const int nh = h.faceNormals[f][k], na = a.faceNormals[f][k],
                          nb = b.faceNormals[f][k];
                ASSERT_TRUE(nh >= 0 && na >= 0 && nb >= 0) << where;
                const Vec &p = a.normals[na], &q = b.normals[nb];
                ExpectNear(h.normals[nh], Unit({p.x + q.x, p.y + q.y, p.z + q.z}), 1e-6, where);
            }
    }
}

}  // namespace
