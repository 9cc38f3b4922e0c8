// Cache files read by the four readers of the format: `kvc info`, `kvc verify`, `kvc merge` and
// the plug-in's load. On files the program writes, on files another writer lays out with and
// without the optional blocks, and on each damage the format lets one see, they agree record by
// record; and what `kvc verify` says of each damage.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cache/LoadMeshCache.h"
#include "platform/Text.h"
#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"

using korvane::LoadMeshCache;
using korvane::MeshCache;

namespace fs = std::filesystem;

namespace {

// A shell word that holds text as it is.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int32_t IntAt(const std::string& bytes, size_t at) {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
void SetInt(std::string& bytes, size_t at, int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

// Where the items of a three-record file lie (the program's writer lays them out so).
struct Layout {
    std::vector<size_t> entryNames;  // each entry's count
    size_t meshCount = 0;
    struct Record {
        size_t index, vertices, faces, channelId, mapFaceCount, mapFaces, materialEnd;
    };
    std::vector<Record> records;
    size_t end = 0;  // the end-of-chunk marker
};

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
        rec.channelId = at + 8;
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

// A cache file as another writer lays it out, item by item from the format's description.
struct Bytes {
    std::string data;
    Bytes& Int(int32_t v) { return Raw(&v, 4); }
    Bytes& Float(float v) { return Raw(&v, 4); }
    Bytes& Str(const std::string& text) {
        const std::u16string units = platform::WideToUtf16(platform::Utf8ToWide(text));
        Int(int32_t(units.size()));
        return Raw(units.data(), units.size() * 2);
    }
    Bytes& Raw(const void* p, size_t n) {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
    Bytes& Floats(std::initializer_list<float> values) {
        for (float v : values) Float(v);
        return *this;
    }
    // A quad of two faces: the marker, the index, four vertices, two faces.
    Bytes& Quad(int32_t index) {
        Int(0xFF00).Int(index).Int(4).Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
        return Int(2).Int(0).Int(1).Int(2).Int(1).Int(7).Int(0).Int(2).Int(3).Int(1).Int(7);
    }
    // normalFaces normal faces (the mesh has two faces) over one normal.
    Bytes& Normals(int32_t normalFaces) {
        Int(0xFF0000).Int(1).Floats({0, 0, 1}).Int(normalFaces);
        for (int32_t f = 0; f < normalFaces; ++f) Int(0).Int(0).Int(0).Int(1);
        return *this;
    }
    // Map channel id with four map vertices and one map face per face.
    Bytes& Channel(int32_t id) {
        Int(int32_t(0xFF000000u))
            .Int(1)
            .Int(id)
            .Int(4)
            .Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
        return Int(2).Int(0).Int(1).Int(2).Int(0).Int(2).Int(3);
    }
    // One material with a colour and a tiled texture.
    Bytes& Material() {
        Int(170).Int(1).Int(0xAA00).Str("red").Int(1).Floats({1, 0, 0});
        return Int(11).Str("red.png").Float(1).Int(100).Floats({0, 0, 2, 2}).Int(0x7700AA00);
    }
};

// A file of the three-entry sequence beside base, records as another writer gives them.
std::string ForeignFile(const fs::path& base, int32_t count,
                        const std::function<void(Bytes&)>& records) {
    Bytes b;
    b.Raw("KVCACHE", 7).Int(2).Str(base.string()).Int(3);
    for (const char* entry : {".\\q0001.obj", ".\\q0002.obj", ".\\q0003.obj"}) b.Str(entry);
    b.Int(0xFF).Int(count);
    records(b);
    return b.Int(0x770000FF).Int(0x77777777).data;
}

// What one reader made of a file: whether it calls it sound, and the records it read.
struct Reading {
    bool sound = false;
    std::vector<int32_t> indices;
    std::string said;
};

// The plug-in's load into a bare cache.
Reading Load(const fs::path& file) {
    MeshCache cache;
    platform::CriticalSection lock;
    platform::Interrupter nobody;  // the null interrupter
    Reading r;
    r.sound = LoadMeshCache(platform::Utf8ToWide(file.string()), cache, lock, nobody, nullptr).ok;
    for (const auto& [index, mesh] : cache.Meshes()) r.indices.push_back(int32_t(index));
    return r;
}

// The records info lists: the first column of its CSV rows.
Reading Info(const fs::path& file) {
    const CliResult run = RunKorvane("--quiet kvc info " + Quote(file.string()) + " --format csv");
    Reading r{run.code == 0, {}, run.out + run.err};
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line))
        if (!line.empty()) r.indices.push_back(std::stoi(line.substr(0, line.find(','))));
    return r;
}

// Verify counts the records it read and names the last one.
struct Verdict {
    bool sound = false;
    int readable = 0;
    int lastIndex = -1;
    std::string said;
};

Verdict Verify(const fs::path& file) {
    const CliResult run = RunKorvane("--quiet kvc verify " + Quote(file.string()));
    Verdict v{run.code == 0, 0, -1, run.out + run.err};
    const std::string& text = v.said;
    if (v.sound) {
        v.readable = std::stoi(text.substr(text.find(": sound, ") + 9));
    } else if (const size_t at = text.find(" meshes readable"); at != std::string::npos) {
        v.readable = std::stoi(text.substr(text.rfind(" (", at) + 2));
    }
    if (const size_t at = text.rfind("reading stops after record "); at != std::string::npos)
        v.lastIndex = std::stoi(text.substr(text.find("(index ", at) + 7));
    return v;
}

// Merge of the file alone, and what the load reads of the merged file.
Reading Merge(const fs::path& file, const fs::path& out) {
    fs::remove(out);
    const CliResult run =
        RunKorvane("--quiet kvc merge " + Quote(file.string()) + " -o " + Quote(out.string()));
    Reading r{run.code == 0, {}, run.out + run.err};
    if (r.sound) r.indices = Load(out).indices;
    return r;
}

// The four readers agree on file: sound as expected, and the records read are expected.
void ExpectReadersAgree(const fs::path& file, bool sound, const std::vector<int32_t>& expected) {
    const Reading load = Load(file), info = Info(file),
                  merged = Merge(file, file.parent_path() / "merged.kvc");
    const Verdict verify = Verify(file);
    EXPECT_EQ(load.sound, sound);
    EXPECT_EQ(load.indices, expected);
    EXPECT_EQ(info.sound, sound) << info.said;
    EXPECT_EQ(info.indices, expected) << info.said;
    EXPECT_EQ(verify.sound, sound) << verify.said;
    EXPECT_EQ(verify.readable, int(expected.size())) << verify.said;
    if (!sound) {
        EXPECT_EQ(verify.lastIndex, expected.empty() ? -1 : expected.back()) << verify.said;
    }
    EXPECT_EQ(merged.sound, sound) << merged.said;
    if (sound) {
        EXPECT_EQ(merged.indices, expected) << merged.said;
    }
}

class KvcDamage : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir / "m.mtl") << "newmtl red\nKd 1 0 0\n";
        for (int i = 1; i <= 3; ++i)
            std::ofstream(dir / ("q000" + std::to_string(i) + ".obj"))
                << "mtllib m.mtl\nv " << i
                << " 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                << "usemtl red\nf 1/1 2/2 3/3 4/4\n";
    }
    std::string P(const std::string& name) const { return Quote((dir / name).string()); }
    // The file the program caches from the three quads.
    std::string Sound() {
        EXPECT_EQ(RunKorvane("--quiet cache " + P("q0001.obj") + " -o " + P("sound.kvc")).code, 0);
        return ReadAll(dir / "sound.kvc");
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    ScratchFolder scratch;
    fs::path dir = scratch.Path();
};

// A damage of the program's file: what verify says, and the records every reader keeps.
struct Damage {
    const char* name;
    std::function<void(std::string&)> damage;
    std::string line;  // in verify's stderr, or in its stdout for a sound file
    std::vector<int32_t> read;
};

std::vector<Damage> DamageTable(const Layout& l) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"sound", [](std::string&) {}, "sound, 3 meshes, 3 entries", {0, 1, 2}},
        {"an index past the entries",
         [&l](std::string& b) { SetInt(b, l.records[1].index, 1000); },
         "damaged: record 1: index 1000 is outside the 3 entries",
         {0}},
        {"an index twice",
         [&l](std::string& b) { SetInt(b, l.records[1].index, 0); },
         "damaged: record 1: index 0 comes after index 0 (indices ascend, each once)",
         {0}},
        {"indices descending",
         [&l](std::string& b) {
             SetInt(b, l.records[1].index, 2), SetInt(b, l.records[2].index, 1);
         },
         "damaged: record 2: index 1 comes after index 2",
         {0, 2}},
        {"a face index around 2^30",
         [&l](std::string& b) { SetInt(b, l.records[0].faces + 20 + 4, 1 << 30); },
         "damaged: record 0 (index 0): face 1 names vertex 1073741824 of 4",
         {}},
        {"a map face index past its array",
         [&l](std::string& b) { SetInt(b, l.records[2].mapFaces + 8, 4); },
         "damaged: record 2 (index 2): channel 1 map face 0 names map vertex 4 of 4",
         {0, 1}},
        {"map faces that are not the faces",
         [&l](std::string& b) { SetInt(b, l.records[0].mapFaceCount, 1); },
         "damaged: record 0 (index 0): channel 1 has 1 map faces for 2 faces",
         {}},
        {"map channel 100",
         [&l](std::string& b) { SetInt(b, l.records[1].channelId, 100); },
         "damaged: record 1 (index 1): map channel 100 (channels are -2 to 99)",
         {0}},
        {"a material's end flipped",
         [&l](std::string& b) { b[l.records[1].materialEnd + 3] = 0x70; },
         "damaged: record 1 (index 1): material 0 has the unknown property 1879091712",
         {0}},
        {"an entry name with a NUL",
         [&l](std::string& b) { b[l.entryNames[1] + 4 + 2] = b[l.entryNames[1] + 4 + 3] = 0; },
         "damaged: entry 1 holds character 0 at position 2",
         {}},
        {"more meshes announced than written",
         [&l](std::string& b) { SetInt(b, l.meshCount, 4); },
         "damaged: record 3: no mesh record marker (3 of 4 meshes readable, reading stops after "
         "record 2 (index 2))",
         {0, 1, 2}},
        {"a mesh count of INT_MAX",
         [&l](std::string& b) { SetInt(b, l.meshCount, std::numeric_limits<int32_t>::max()); },
         "damaged: record 3: no mesh record marker (3 of 2147483647 meshes readable",
         {0, 1, 2}},
        {"cut inside a record",
         [&l](std::string& b) { b.resize(l.records[2].faces); },
         "damaged: record 2 (index 2): face count 2 is more than the file holds (2 of 3 meshes "
         "readable, reading "
         "stops after record 1 (index 1))",
         {0, 1}},
        {"bytes after the end marker",
         [](std::string& b) { b += "tail"; },
         "damaged: 4 bytes follow the end-of-file marker",
         {0, 1, 2}},
        {"a NaN vertex is a warning",
         [&l, nan](std::string& b) { std::memcpy(b.data() + l.records[0].vertices + 4, &nan, 4); },
         "warning: record 0 (index 0): 1 vertex value is not a finite number",
         {0, 1, 2}},
        {"a NaN vertex is one warning",
         [&l, nan](std::string& b) { std::memcpy(b.data() + l.records[0].vertices + 4, &nan, 4); },
         "sound, 3 meshes, 3 entries, 1 warning\n",
         {0, 1, 2}},
        {"two NaN vertex values",
         [&l, nan](std::string& b) {
             std::memcpy(b.data() + l.records[0].vertices + 4, &nan, 4);
             std::memcpy(b.data() + l.records[0].vertices + 8, &nan, 4);
         },
         "warning: record 0 (index 0): 2 vertex values are not finite numbers",
         {0, 1, 2}},
    };
}

TEST_F(KvcDamage, VerifyFindsWhatTheFormatShows) {
    const std::string sound = Sound();
    const Layout l = Locate(sound);
    ASSERT_EQ(l.records.size(), 3u);
    ASSERT_EQ(l.end + 8, sound.size());
    for (const Damage& c : DamageTable(l)) {
        SCOPED_TRACE(c.name);
        std::string bytes = sound;
        c.damage(bytes);
        Write("case.kvc", bytes);
        const CliResult r = RunKorvane("--quiet kvc verify " + P("case.kvc"));
        EXPECT_EQ(r.code, c.line.find("damaged") == std::string::npos ? 0 : 1) << r.out << r.err;
        EXPECT_NE((r.err + r.out).find(c.line), std::string::npos) << r.out << r.err;
    }

    // info lists what could be read and says where reading stopped.
    std::string cut = sound;
    cut.resize(l.records[1].faces);
    Write("cut.kvc", cut);
    const CliResult info = RunKorvane("--quiet kvc info " + P("cut.kvc") + " --format csv");
    EXPECT_EQ(info.code, 1);
    EXPECT_NE(info.out.find("\n0,q0001.obj,4,2,0,1,1"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("\n1,"), std::string::npos) << info.out;
    EXPECT_NE(info.err.find("damaged, reading stops after record 0 (index 0): record 1 (index 1): "
                            "face count 2 is more "
                            "than the file holds"),
              std::string::npos)
        << info.err;
}

TEST_F(KvcDamage, FourReadersAgreeOnEveryDamage) {
    const std::string sound = Sound();
    const Layout l = Locate(sound);
    ASSERT_EQ(l.records.size(), 3u);
    for (const Damage& c : DamageTable(l)) {
        SCOPED_TRACE(c.name);
        std::string bytes = sound;
        c.damage(bytes);
        Write("case.kvc", bytes);
        ExpectReadersAgree(dir / "case.kvc", c.line.find("damaged") == std::string::npos, c.read);
    }
}

// Another writer may leave out any optional block: the int32 after a record's last block is then
// the next record's marker or the end of the chunk, and no reader loses a record over it.
TEST_F(KvcDamage, FourReadersAgreeOnAnotherWritersFiles) {
    const fs::path base = dir / "q0001.obj";
    const struct {
        const char* name;
        int32_t count;
        std::function<void(Bytes&)> records;
        bool sound;
        std::vector<int32_t> read;
        std::string verify;  // in verify's output
    } files[] = {
        {"the first record without a material block",
         3,
         [](Bytes& b) { b.Quad(0).Quad(1).Material().Quad(2).Material(); },
         true,
         {0, 1, 2},
         "sound, 3 meshes"},
        {"the material-less record last",
         3,
         [](Bytes& b) { b.Quad(0).Material().Quad(1).Material().Quad(2); },
         true,
         {0, 1, 2},
         "sound, 3 meshes"},
        {"no optional block at all",
         3,
         [](Bytes& b) { b.Quad(0).Quad(1).Quad(2); },
         true,
         {0, 1, 2},
         "sound, 3 meshes"},
        {"normals and a channel but no material block",
         2,
         [](Bytes& b) { b.Quad(0).Normals(2).Channel(1).Quad(2).Channel(-2).Material(); },
         true,
         {0, 2},
         "sound, 2 meshes"},
        {"normals alone, then a record with every block",
         2,
         [](Bytes& b) { b.Quad(1).Normals(2).Quad(2).Normals(2).Channel(0).Material(); },
         true,
         {1, 2},
         "sound, 2 meshes"},
        {"no record", 0, [](Bytes&) {}, true, {}, "sound, 0 meshes"},
        {"too few normal faces",
         3,
         [](Bytes& b) { b.Quad(0).Quad(1).Normals(1).Quad(2); },
         false,
         {0},
         "record 1 (index 1): 1 normal faces for 2 faces"},
        {"map channel 100",
         2,
         [](Bytes& b) { b.Quad(0).Channel(100).Quad(1); },
         false,
         {},
         "record 0 (index 0): map channel 100 (channels are -2 to 99)"},
        {"a channel twice",
         1,
         [](Bytes& b) {
             b.Quad(0).Int(int32_t(0xFF000000u)).Int(2);
             for (int twice = 0; twice < 2; ++twice)
                 b.Int(1).Int(1).Floats({0, 0, 0}).Int(2).Raw(std::string(24, '\0').data(), 24);
         },
         false,
         {},
         "map channel 1 twice"},
        {"a record past the mesh count",
         2,
         [](Bytes& b) { b.Quad(0).Quad(1).Quad(2); },
         false,
         {0, 1},
         "no end of the cache chunk after the last record"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        Write("foreign.kvc", ForeignFile(base, f.count, f.records));
        ExpectReadersAgree(dir / "foreign.kvc", f.sound, f.read);
        const Verdict verify = Verify(dir / "foreign.kvc");
        EXPECT_NE(verify.said.find(f.verify), std::string::npos) << verify.said;
    }
}

// Names that the platform allows: what `cache` writes, every reader reads.
TEST_F(KvcDamage, NamesThePlatformAllowsCacheAndRead) {
    const struct {
        const char* folder;
        const char* name;
    } rows[] = {
        {"take 1:2", "bob's walk"},
        {"say \"hi\" <now> | *", "it's: a|b>c<"},
        {"tab\tand\nnewline", "x\x01y"},
        {"back\\slash folder", "plain"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        const fs::path folder = dir / row.folder;
        fs::create_directories(folder);
        for (int i = 1; i <= 3; ++i)
            std::ofstream(folder / (row.name + std::string("000") + std::to_string(i) + ".obj"))
                << "v " << i << " 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
        const fs::path first = folder / (row.name + std::string("0001.obj")),
                       kvc = folder / "c.kvc";
        const CliResult cached =
            RunKorvane("--quiet cache " + Quote(first.string()) + " -o " + Quote(kvc.string()));
        if (std::string(row.folder).find('\\') != std::string::npos) {
            // A backslash separates folders in the plug-in's paths: such a name is refused by name.
            EXPECT_NE(cached.code, 0);
            EXPECT_NE(cached.err.find(row.folder), std::string::npos) << cached.err;
            EXPECT_NE(cached.err.find("a name holding \"\\\" cannot be linked"), std::string::npos)
                << cached.err;
            continue;
        }
        ASSERT_EQ(cached.code, 0) << cached.err;
        ExpectReadersAgree(kvc, true, {0, 1, 2});
        const CliResult info = RunKorvane("--quiet kvc info " + Quote(kvc.string()));
        EXPECT_NE(info.out.find(row.name + std::string("0003.obj")), std::string::npos) << info.out;
    }
}

}  // namespace
