// Damage that a cache file's format lets one see, one kind per row, on a file the program wrote:
// what `kvc verify` says (its verdict and its line) and where `kvc info` stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Where the items of a three-record file lie (the program's writer lays them out so).
struct Layout {
    std::vector<size_t> entryNames;  // each entry's count
    size_t meshCount = 0;
    struct Record {
        size_t index, vertices, faces, mapFaceCount, mapFaces, materialEnd;
    };
    std::vector<Record> records;
    size_t end = 0;  // the end-of-chunk marker
};

int32_t IntAt(const std::string& bytes, size_t at) {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
void SetInt(std::string& bytes, size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// The records hold vertices, faces, one map channel and one material, as the fixture's files do.
Layout Locate(const std::string& b) {
    Layout l;
    size_t at = 11;
    at += 4 + 2 * size_t(IntAt(b, at));  // base path
    const int32_t entries = IntAt(b, at);
    at += 4;
    for (int32_t e = 0; e < entries; ++e) {
        l.entryNames.push_back(at);
        at += 4 + 2 * size_t(IntAt(b, at));
    }
    at += 4;  // cache chunk
    l.meshCount = at;
    const int32_t meshes = IntAt(b, at);
    at += 4;
    for (int32_t r = 0; r < meshes; ++r) {
        Layout::Record rec{};
        rec.index = at + 4;
        rec.vertices = at + 12;
        at += 12 + 12 * size_t(IntAt(b, at + 8));
        rec.faces = at + 4;
        at += 4 + 20 * size_t(IntAt(b, at));
        at += 4 + 4 + 4;  // channel marker, channel count, channel id
        at += 4 + 12 * size_t(IntAt(b, at));
        rec.mapFaceCount = at;
        rec.mapFaces = at + 4;
        at += 4 + 12 * size_t(IntAt(b, at));
        rec.materialEnd = b.find(std::string("\x00\xAA\x00\x77", 4), at);
        at = rec.materialEnd + 4;
        l.records.push_back(rec);
    }
    l.end = at;
    return l;
}

class KvcDamage : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir / "m.mtl") << "newmtl red\nKd 1 0 0\n";
        for (int i = 1; i <= 3; ++i)
            std::ofstream(dir / ("q000" + std::to_string(i) + ".obj"))
                << "mtllib m.mtl\nv " << i << " 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                << "usemtl red\nf 1/1 2/2 3/3 4/4\n";
    }
    std::string P(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
    ScratchFolder scratch;
    fs::path dir = scratch.Path();
};

TEST_F(KvcDamage, VerifyFindsWhatTheFormatShows) {
    ASSERT_EQ(RunKorvane("--quiet cache " + P("q0001.obj") + " -o " + P("sound.kvc")).code, 0);
    std::ifstream in(dir / "sound.kvc", std::ios::binary);
    const std::string sound((std::istreambuf_iterator<char>(in)), {});
    const Layout l = Locate(sound);
    ASSERT_EQ(l.records.size(), 3u);
    ASSERT_EQ(l.end + 8, sound.size());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        int code;
        std::string line;  // in stderr, or in stdout for a sound file
    };
    const std::vector<Case> cases = {
        {"sound", [](std::string&) {}, 0, "sound, 3 meshes, 3 entries"},
        {"an index past the entries", [&](std::string& b) { SetInt(b, l.records[1].index, 1000); }, 1,
         "damaged: record 1: index 1000 is outside the 3 entries"},
        {"an index twice", [&](std::string& b) { SetInt(b, l.records[1].index, 0); }, 1,
         "damaged: record 1: index 0 comes after index 0 (indices ascend, each once)"},
        {"indices descending", [&](std::string& b) { SetInt(b, l.records[1].index, 2), SetInt(b, l.records[2].index, 1); },
         1, "damaged: record 2: index 1 comes after index 2"},
        {"a face index around 2^30", [&](std::string& b) { SetInt(b, l.records[0].faces + 20 + 4, 1 << 30); }, 1,
         "damaged: record 0 (index 0): face 1 names vertex 1073741824 of 4"},
        {"a map face index past its array", [&](std::string& b) { SetInt(b, l.records[2].mapFaces + 8, 4); }, 1,
         "damaged: record 2 (index 2): channel 1 map face 0 names map vertex 4 of 4"},
        {"map faces that are not the faces", [&](std::string& b) { SetInt(b, l.records[0].mapFaceCount, 1); }, 1,
         "damaged: record 0 (index 0): channel 1 has 1 map faces for 2 faces"},
        {"a material's end flipped", [&](std::string& b) { b[l.records[1].materialEnd + 3] = 0x70; }, 1,
         "damaged: record 1 (index 1): material 0 has the unknown property 1879091712"},
        {"an entry name with a colon", [&](std::string& b) { b[l.entryNames[1] + 4 + 2] = ':'; }, 1,
         "damaged: entry 1 holds character 58 at position 2"},
        {"an entry name with a control code", [&](std::string& b) { b[l.entryNames[2] + 4] = 7; }, 1,
         "damaged: entry 2 holds character 7 at position 1"},
        {"more meshes announced than written", [&](std::string& b) { SetInt(b, l.meshCount, 4); }, 1,
         "damaged: record 3: no mesh record marker (3 of 4 meshes readable, reading stops after record 2 (index 2))"},
        {"cut inside a record", [&](std::string& b) { b.resize(l.records[2].faces); }, 1,
         "damaged: record 2 (index 2): face count 2 is more than the file holds (2 of 3 meshes readable, reading stops after record 1 (index 1))"},
        {"bytes after the end marker", [](std::string& b) { b += "tail"; }, 1,
         "damaged: 4 bytes follow the end-of-file marker"},
        {"a NaN vertex is a warning",
         [&](std::string& b) { std::memcpy(b.data() + l.records[0].vertices + 4, &nan, 4); }, 0,
         "warning: record 0 (index 0): 1 vertex value is not a finite number"},
        {"a NaN vertex is one warning",
         [&](std::string& b) { std::memcpy(b.data() + l.records[0].vertices + 4, &nan, 4); }, 0,
         "sound, 3 meshes, 3 entries, 1 warning\n"},
        {"two NaN vertex values",
         [&](std::string& b) {
             std::memcpy(b.data() + l.records[0].vertices + 4, &nan, 4);
             std::memcpy(b.data() + l.records[0].vertices + 8, &nan, 4);
         },
         0, "warning: record 0 (index 0): 2 vertex values are not finite numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = sound;
        c.damage(bytes);
        std::ofstream(dir / "case.kvc", std::ios::binary) << bytes;
        const CliResult r = RunKorvane("--quiet kvc verify " + P("case.kvc"));
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_NE((r.err + r.out).find(c.line), std::string::npos) << r.out << r.err;
    }

    // info lists what could be read and says where reading stopped.
    std::string cut = sound;
    cut.resize(l.records[1].faces);
    std::ofstream(dir / "cut.kvc", std::ios::binary) << cut;
    const CliResult info = RunKorvane("--quiet kvc info " + P("cut.kvc") + " --format csv");
    EXPECT_EQ(info.code, 1);
    EXPECT_NE(info.out.find("\n0,q0001.obj,4,2,0,1,1"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("\n1,"), std::string::npos) << info.out;
    EXPECT_NE(info.err.find("damaged, reading stops after record 0 (index 0): record 1 (index 1): face count 2 is more than the file holds"),
              std::string::npos)
        << info.err;
}

}  // namespace
