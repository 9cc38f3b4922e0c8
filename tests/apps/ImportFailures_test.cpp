// Broken files through the command line: bake, cache and preview name each file that fails to
// import with its reason and exit 1 (stopping at the first, or going on with --keep-going),
// warnings are named without changing the exit code, and info --meshes gives the reason in its
// error column.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/ExporterFixtures.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

enum class Make { File, Nothing, Folder };

struct BrokenFile {
    const char* name;  // with its extension
    std::string bytes;
    bool imports;      // true: imports with the warning; false: fails with the reason
    std::string text;  // the reason or warning, or its start
    Make make = Make::File;
};

void PrintTo(const BrokenFile& c, std::ostream* out) {
    *out << c.name;
}

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

std::string Words(std::initializer_list<uint32_t> words) {
    std::string out;
    for (uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
    return out;
}

// A binary STL: the header, the count word, then facets of one triangle each.
std::string BinaryStl(uint32_t count, int facets) {
    std::string out(80, ' ');
    out += Words({count});
    const float corners[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int t = 0; t < facets; ++t)
        out.append(reinterpret_cast<const char*>(corners), sizeof corners).append(2, '\0');
    return out;
}

// The first binary PLY that the exporter fixtures hold, cut in the middle of its data.
std::string CutExporterPly() {
    for (const ExporterFixture& f : ExporterFixtures()) {
        const std::string& bytes = f.file.bytes;
        const size_t end = bytes.find("end_header\n");
        if (f.file.name.rfind("ply/", 0) == 0 &&
            bytes.find("binary_little_endian") != std::string::npos)
            return bytes.substr(0, end + 11 + (bytes.size() - end - 11) / 2);
    }
    return {};
}

std::vector<BrokenFile> Cases() {
    return {
        {"face_index.obj", "v 0 0 0\n\nf 1 1 99999999\n", false,
         "line 3: face index 99999999 out of range (1 vertex)"},
        {"cut_in_the_vertices.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0.2", false,
         "no faces, and the last line has no line end: the file looks cut short"},
        {"empty.obj", "", false, "no vertices"},
        {"point_cloud.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", true, "no faces: read as a point cloud"},
        {"wrong_magic.ply", "plx\nformat ascii 1.0\nend_header\n", false, "not a PLY file"},
        {"huge_count.ply",
         "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nproperty float "
         "x\nproperty "
         "float y\nproperty float z\nend_header\n" +
             Words({0}),
         false, "header claims 2000000000 vertices but 4 bytes follow"},
        {"cut_exporter.ply", CutExporterPly(), false, "header claims"},
        {"count_above_the_data.stl", BinaryStl(1000, 1), false,
         "the header counts 1000 triangles (50084 bytes) but the file holds 134 bytes, room for 1 triangle: it is cut short or its count is wrong"},
        {"unknown_keyword.stl",
         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvortex 1 0 0\n", false,
         "malformed line: vortex"},
        {"count_below_the_data.stl", BinaryStl(2, 5), true,
         "the header counts 2 triangles (184 bytes) but the file holds 334 bytes, room for 5 triangles: the 150 bytes after them are not read"},
        // Listed names that are no readable file.
        {"missing.obj", "", false, "cannot open: no such file or directory", Make::Nothing},
        {"folder.ply", "", false, "a folder, not a file", Make::Folder},
    };
}

class ImportFailures : public ::testing::TestWithParam<BrokenFile> {
protected:
    void SetUp() override {
        const BrokenFile& c = GetParam();
        if (c.make == Make::File) std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        if (c.make == Make::Folder) fs::create_directory(dir / c.name);
        std::ofstream(dir / "first.obj") << kTriangle;
        std::ofstream(dir / "last.obj") << kTriangle;
        // The broken file between two sound ones.
        std::ofstream(dir / "list.ofl") << "first.obj\n" << c.name << "\nlast.obj\n";
    }
    std::string P(const std::string& name) const { return ShellWord(dir / name); }
    // The line the program writes for the broken file.
    std::string Line() const {
        const BrokenFile& c = GetParam();
        return "korvane: " + (dir / c.name).string() + ": " + (c.imports ? "warning: " : "") +
               c.text;
    }
    // The error cell, the last, of the broken file's row of info --meshes --format csv.
    std::string ErrorCell(const std::string& csv) const {
        std::istringstream lines(csv);
        std::string header, row;
        std::getline(lines, header);
        EXPECT_EQ(header.substr(header.rfind(',') + 1), "error");
        while (std::getline(lines, row)) {
            if (row.find(GetParam().name) == std::string::npos) continue;
            if (row.back() != '"') return row.substr(row.rfind(',') + 1);
            std::string cell;  // quoted: "" stands for one quote
            for (size_t i = row.rfind(",\"") + 2; i + 1 < row.size(); ++i) {
                cell += row[i];
                if (row[i] == '"') ++i;
            }
            return cell;
        }
        return "(no row)";
    }
    ScratchFolder scratch;
    fs::path dir = scratch.Path();
};

TEST_P(ImportFailures, EveryCommandNamesTheFileAndItsReason) {
    const BrokenFile& c = GetParam();
    ASSERT_FALSE(c.bytes.empty() && c.text == "header claims") << "no exporter PLY to cut";
    const int code = c.imports ? 0 : 1;
    // The file itself, or as the list names it where no file is there to link.
    const std::string frame =
        c.make == Make::File ? P(c.name) + " --frames 0..0" : P("list.ofl") + " --frames 1..1";
    const std::vector<std::string> runs = {
        "bake " + frame + " --out " + P("o.obj"),
        "cache " + P("list.ofl") + " -o " + P("all.kvc"),
        "preview " + frame + " --size 32 --out " + P("sheet.png"),
    };
    for (const std::string& run : runs) {
        SCOPED_TRACE(run);
        const CliResult r = RunKorvane("--quiet " + run);
        EXPECT_EQ(r.code, code) << r.err;
        EXPECT_NE(r.err.find(Line()), std::string::npos) << r.err;
    }
    // A failed file leaves no frame, no cache file and no sheet behind.
    EXPECT_EQ(fs::exists(dir / "o.obj"), c.imports);
    EXPECT_EQ(fs::exists(dir / "all.kvc"), c.imports);
    EXPECT_EQ(fs::exists(dir / "sheet.png"), c.imports);

    const CliResult info = RunKorvane("--quiet info " + P("list.ofl") + " --meshes --format csv");
    EXPECT_EQ(info.code, 0) << info.err;
    const std::string cell = ErrorCell(info.out);
    if (c.imports)
        EXPECT_EQ(cell, "") << info.out;
    else
        EXPECT_EQ(cell.rfind(c.text, 0), 0u) << info.out;
    EXPECT_NE(info.err.find(Line()), std::string::npos) << info.err;
}

// Without --keep-going a bake stops at the broken file and keeps the frames before it; with it,
// every other frame is written, and the exit code still says that something failed. A file that
// imports with a warning stops nothing.
TEST_P(ImportFailures, KeepGoingFinishesTheRest) {
    const BrokenFile& c = GetParam();
    const int code = c.imports ? 0 : 1;
    const CliResult stopped =
        RunKorvane("--quiet bake " + P("list.ofl") + " --frames 0..2 --out " + P("a/f#.obj"));
    EXPECT_EQ(stopped.code, code) << stopped.err;
    EXPECT_NE(stopped.err.find(Line()), std::string::npos) << stopped.err;
    EXPECT_TRUE(fs::exists(dir / "a/f0.obj"));
    EXPECT_EQ(fs::exists(dir / "a/f1.obj"), c.imports);
    EXPECT_EQ(fs::exists(dir / "a/f2.obj"), c.imports);

    const CliResult bake = RunKorvane("--quiet bake " + P("list.ofl") +
                                      " --frames 0..2 --keep-going --out " + P("b/f#.obj"));
    EXPECT_EQ(bake.code, code) << bake.err;
    EXPECT_NE(bake.err.find(Line()), std::string::npos) << bake.err;
    // The first file imported once at the link and is cached; a failed file is no import.
    EXPECT_NE(bake.out.find(c.imports ? ": 3 files imported" : ": 2 files imported"), std::string::npos)
        << bake.out;
    EXPECT_TRUE(fs::exists(dir / "b/f0.obj"));
    EXPECT_EQ(fs::exists(dir / "b/f1.obj"), c.imports);
    EXPECT_TRUE(fs::exists(dir / "b/f2.obj"));

    const CliResult cache =
        RunKorvane("--quiet cache " + P("list.ofl") + " --keep-going -o " + P("part.kvc"));
    EXPECT_EQ(cache.code, code) << cache.err;
    EXPECT_NE(cache.err.find(Line()), std::string::npos) << cache.err;
    EXPECT_NE(cache.out.find(c.imports ? "cached 3 of 3 files" : "cached 2 of 3 files"),
              std::string::npos)
        << cache.out;
    EXPECT_EQ(RunKorvane("--quiet kvc verify " + P("part.kvc")).code, 0);

    const CliResult sheet =
        RunKorvane("--quiet preview " + P("list.ofl") +
                   " --frames 0..2 --size 32 --keep-going --out " + P("sheet.png"));
    EXPECT_EQ(sheet.code, code) << sheet.err;
    EXPECT_NE(sheet.err.find(Line()), std::string::npos) << sheet.err;
    EXPECT_TRUE(fs::exists(dir / "sheet.png"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ImportFailures, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
