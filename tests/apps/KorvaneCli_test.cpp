/*
 * Runs the command-line program the way a user would and checks its exit code, its two output
 * streams and the files it leaves. The fixture fills a scratch folder with small input files; a
 * test then builds a command, runs it and searches the captured text for the expected words.
 * Commands mostly go as one shell string through RunKorvane, while RunKorvaneIn takes a working
 * folder and a list of arguments. The watch test opens its own pipe, because it must save files
 * while the program is still running. The tables expect code 0 for success, 1 for work that failed
 * and 2 for refused arguments. Tests share no state, but inside a test the order counts: a cache
 * file must exist before the kvc commands read it.
 */
#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// A quad whose x coordinates are shifted by k: frames of equal topology.
void WriteQuad(const fs::path& path, float k) {
    std::ofstream f(path);
    // One square face with texture coordinates, but no normals and no material. Other tests count
    // on this: info reports 4 vertices and 2 faces, the square being counted as two triangles, and
    // kvc info reports 0 normals, 1 map channel and 0 materials.
    f << "v " << k << " 0 0\nv " << k + 1 << " 0 0\nv " << k + 1 << " 1 0\nv " << k << " 1 0\n"
      << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";
}

// GoogleTest builds a new fixture object for each test, so the files below are written afresh and
// a test may change or delete them without disturbing another.
class KorvaneCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The three frames stand at x = 0, 10 and 20, so a blend can be told from either
        // neighbour: half-way between the first two, the first corner is at x = 5.
        for (int i = 1; i <= 3; ++i) WriteQuad(dir / ("q000" + std::to_string(i) + ".obj"), float(i - 1) * 10);
        // The list names the third file before the first, so playing it in list order differs from
        // playing the numbered sequence. Its "|+|2" comes back from info as turns 1 and scale
        // 2.000; the second line has neither field.
        std::ofstream(dir / "list.ofl") << "q0003.obj|+|2\nq0001.obj\n";
        // A file that exists but has an extension no importer reads. It also serves as a file that
        // is no cache file for kvc info.
        std::ofstream(dir / "model.xyz") << "nothing\n";
        std::ofstream(dir / "broken.obj") << "v 0 0 0\nf 1 1 9\n";
        std::ofstream(dir / "log.ms") << "k = Korvane filename:\"" << (dir / "broken.obj").string() << "\"\n";
    }
    // RunKorvane hands its string to a shell, as the redirections in some commands show, so each
    // path must be made one shell word. Without this a name such as "a|b.obj" would start a pipe.
    // Arguments for RunKorvaneIn are a list and go without it.
    std::string P(const std::string& name) const { return ShellWord(dir / name); }
    // Must stay declared before dir: members are initialised in the order of declaration, and dir
    // takes its value from scratch.
    ScratchFolder scratch;
    fs::path dir = scratch.Path();
};

TEST_F(KorvaneCli, UsageAndFailures) {
    struct Case {
        std::string args;
        int code;
        std::string inErr;
        // Rows that expect nothing special on stdout leave this empty; find("") succeeds at
        // position 0 on any text, so the check then passes. An empty inErr works the same way.
        std::string inOut = "";
    };
    // Rows with code 2 have arguments that are refused; rows with code 1 have acceptable arguments
    // but fail on a file or folder. The two script rows expect 0 although the file named in the
    // log is broken: there the broken file is what the command reports, on stdout.
    const std::vector<Case> cases = {
        {"", 2, "subcommand"},
        {"frobnicate", 2, ""},
        {"info " + P("missing0001.obj"), 1, "missing0001.obj: No such file or directory"},
        {"info " + P("model.xyz"), 1, "not a supported"},
        {"map " + P("q0001.obj") + " --frames 5..1", 2, "--frames"},
        {"map " + P("q0001.obj") + " --frames 0..3 --out-of-range sideways", 2, "out-of-range"},
        // Frames whose times the host cannot hold (the frame loop wrapped round and never ended).
        {"map " + P("q0001.obj") + " --frames 2147483640..2147483647", 2, "<= 13421772, got"},
        {"map " + P("q0001.obj") + " --frames 0..13421772:2147483647", 2, "<= 13421772, got"},
        {"preview " + P("q0001.obj") + " --frames -13421773..0 --out " + P("out/p.png"), 2, "--frames wants"},
        {"map " + P("q0001.obj") + " --frames 0..1 --graph 1e30:0", 2, "--graph"},
        // "nan" parses as a number that no range check refuses.
        {"map " + P("q0001.obj") + " --frames 0..1 --rate nan", 2, "--rate is out of range"},
        {"bake " + P("q0001.obj") + " --frames 0..1 --scale nan --out " + P("out/n#.obj"), 2, "--scale is out of range"},
        {"bake " + P("q0001.obj") + " --frames 0..2 --out " + P("out/f.stl"), 2, ".obj or .ply"},
        {"bake " + P("q0001.obj") + " --frames 0..2 --out " + P("out/f.ply"), 2, "'#'"},
        {"bake " + P("q0001.obj") + " --frames 0..2 --out /proc/korvane/f##.ply", 1, "not writable"},
        {"--plugins " + P("noplugins") + " info " + P("q0001.obj"), 1, "not loaded"},
        // The global options after the subcommand's own.
        {"info " + P("q0001.obj") + " --plugins " + P("noplugins"), 1, "not loaded"},
        {"kvc verify " + P("none.kvc") + " --verbose 9", 2, "--verbose: Value 9 not in range 0 to 5"},
        {"--importer-options up=z info " + P("q0001.obj"), 2, "wants EXT:TEXT (e.g. obj:up=z), got 'up=z'"},
        {"--importer-options :up=z info " + P("q0001.obj"), 2, "wants EXT:TEXT"},
        {"script " + P("log.ms") + " --verbose 1", 0, "", "broken.obj: line 2: face index 9 out of range"},
        {"--verbose 1 script " + P("log.ms"), 0, "", "broken.obj: line 2: face index 9 out of range"},
        // Watching goes on for the next save, but says why the file shown failed, and a watch
        // that ends on it is no success.
        {"watch " + P("broken.obj") + " --seconds 0.2", 1, "broken.obj: line 2: face index 9 out of range"},
        {"watch " + P("broken.obj") + " --seconds 0.2", 1, "broken.obj: the watch ended on a failed import"},
        // "nan" would never end the watch.
        {"watch " + P("q0001.obj") + " --seconds nan", 2, "--seconds wants a finite number above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = RunKorvane(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Searches for a part of the message, so a row passes whatever else is printed around it;
        // the exit code above is compared exactly.
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << r.out;
    }
}

TEST_F(KorvaneCli, InfoListsTheFilesInOrder) {
    // Names the second file on purpose: the whole numbered sequence around it must be listed,
    // starting from q0001.
    const CliResult r = RunKorvane("info " + P("q0002.obj") + " --meshes --format csv");
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, row;
    std::getline(lines, header);
    EXPECT_EQ(header,
              "index,file,exists,turns,scale,importer,vertices,faces,blends_with_next,why_no_blend,"
              "error");
    std::vector<std::string> rows;
    while (std::getline(lines, row)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u);
    // The last "yes" is blends_with_next: the first two frames have equal topology. The last row
    // below has no next file to blend with, so its check stops at the comma before that column.
    EXPECT_NE(rows[0].find("q0001.obj,yes,0,1.000,Wavefront OBJ,4,2,yes"), std::string::npos) << rows[0];
    EXPECT_NE(rows[2].find("q0003.obj,yes,0,1.000,Wavefront OBJ,4,2,"), std::string::npos) << rows[2];

    const CliResult list = RunKorvane("info " + P("list.ofl") + " --format json");
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("\"kind\": \"object file list\""), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\"turns\": 1, \"scale\": 2.000"), std::string::npos) << list.out;
}

// A bake whose frames would be written over files of the sequence it reads, by any name of them,
// is refused before anything is written: the source files stay as the artist saved them.
TEST_F(KorvaneCli, ABakeNeverWritesOverTheFilesItBakes) {
    // Two more names for files of the sequence: a symbolic link to the second and a hard link to
    // the third. Comparing path text would miss both. With link####.obj frame 1 becomes
    // link0001.obj, and with hard#.obj frame 2 becomes hard2.obj.
    fs::create_symlink(dir / "q0002.obj", dir / "link0001.obj");
    fs::create_hard_link(dir / "q0003.obj", dir / "hard2.obj");
    std::map<std::string, std::string> before;
    // The bytes are kept before any bake runs, so that the comparison after the loop notices a
    // change made by any of the cases.
    for (const char* name : {"q0001.obj", "q0002.obj", "q0003.obj"}) before[name] = ReadWholeFile(dir / name);
    struct Case {
        // The field over is the output name expected in the message, spelled as in --out. For
        // q####.obj and frames 0..2 it is q0001.obj: frame 0 would give q0000.obj, which is no
        // source file, and the clash starts at frame 1. The last case has a single frame whose
        // fixed name is a sequence file other than the one given.
        std::string name, frames, out, over;
    } const cases[] = {
        {"q0001.obj", "0..2", "q####.obj", "q0001.obj"},
        {"q0001.obj", "0..2", "./q####.obj", "./q0001.obj"},
        {"q0001.obj", "0..2", "link####.obj", "link0001.obj"},
        {"list.ofl", "0..2", "hard#.obj", "hard2.obj"},
        {"q0001.obj", "0..0", "q0002.obj", "q0002.obj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        // Runs inside the folder with relative names, so the message can be compared with the name
        // as typed, including the leading "./".
        const CliResult r = RunKorvaneIn(dir.string(), {"--quiet", "bake", c.name, "--frames", c.frames, "--out", c.out});
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.over + ", a file of the sequence being baked; nothing was written"), std::string::npos)
            << r.err;
    }
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadWholeFile(dir / name), bytes) << name;
    // Frames beside the sequence, under another name, are baked as ever.
    EXPECT_EQ(RunKorvaneIn(dir.string(), {"--quiet", "bake", "q0001.obj", "--frames", "0..2", "--out", "b####.obj"}).code, 0);
}

// The frame number goes into the file name's run of '#': a folder named with one keeps it.
TEST_F(KorvaneCli, ABakeNumbersTheFileNameNotItsFolder) {
    // The folder name holds a '#' of its own, directly before a digit, so a replacement over the
    // whole path would show up as another folder.
    fs::create_directories(dir / "take#3");
    EXPECT_EQ(RunKorvaneIn(dir.string(), {"--quiet", "bake", "q0001.obj", "--frames", "0..1", "--out", "take#3/f##.obj"}).code, 0);
    // Two '#' give two digits: frames 0 and 1 become f00 and f01.
    EXPECT_TRUE(fs::is_regular_file(dir / "take#3" / "f00.obj"));
    EXPECT_TRUE(fs::is_regular_file(dir / "take#3" / "f01.obj"));
    EXPECT_EQ(RunKorvaneIn(dir.string(), {"--quiet", "bake", "q0001.obj", "--frames", "0..0", "--out", "take#3/one.obj"}).code, 0);
    EXPECT_TRUE(fs::is_regular_file(dir / "take#3" / "one.obj"));
    // Two frames need two names. The '#' in the folder does not count as a place for the number,
    // so this is refused although the path contains one.
    const CliResult several = RunKorvaneIn(dir.string(), {"--quiet", "bake", "q0001.obj", "--frames", "0..1", "--out", "take#3/f.obj"});
    EXPECT_EQ(several.code, 2);
    EXPECT_NE(several.err.find("--out needs a run of '#'"), std::string::npos) << several.err;
    // The first two are the folders that frames 0 and 1 would land in if the number replaced the
    // folder's '#': take#3 turns into take03 and take13.
    for (const char* wrong : {"take03", "take13", "take0"}) EXPECT_FALSE(fs::exists(dir / wrong)) << wrong;
}

// What a command prints that cannot be written (stdout to a full disk) is no success: a cut
// table or JSON file would pass as whole.
TEST_F(KorvaneCli, OutputThatCannotBeWrittenFailsTheCommand) {
    // On Linux every write to /dev/full fails with "No space left on device", which stands in for
    // a full disk. Systems without that device skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The kvc rows below need a sound cache file, otherwise they would fail for a reason other
    // than the output.
    ASSERT_EQ(RunKorvane("--quiet cache " + P("q0001.obj") + " -o " + P("q.kvc")).code, 0);
    for (const std::string& command : {"info " + P("q0001.obj"), "info " + P("q0001.obj") + " --meshes --format json",
                                       "map " + P("q0001.obj") + " --frames 0..300", "kvc info " + P("q.kvc"),
                                       "kvc verify " + P("q.kvc"), std::string("plugins")}) {
        SCOPED_TRACE(command);
        // Only stdout is redirected; stderr is still captured, and that is where the failed write
        // must be reported.
        const CliResult r = RunKorvane(command + " >/dev/full");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("korvane: standard output: No space left on device"), std::string::npos) << r.err;
        // The same command with a stdout that accepts everything must succeed, which shows that
        // the code 1 above came from the write alone.
        EXPECT_EQ(RunKorvane(command + " >/dev/null").code, 0);
    }
}

// Relative names in a working folder that was removed (a shot folder cleaned up under a shell
// still in it): every command says so and exits 1, never ends in an uncaught exception.
TEST_F(KorvaneCli, ARemovedWorkingFolderIsSaidAsSuch) {
    ASSERT_EQ(RunKorvane("--quiet cache " + P("q0001.obj") + " -o " + P("q.kvc")).code, 0);
    // The first five rows read a full path and write a relative name; the last two read a relative
    // name. Both directions have to resolve a name against the folder that is gone.
    const std::vector<std::string> commands = {
        "cache " + P("q0001.obj") + " -o g.kvc",
        "ofl " + P("q0001.obj") + " -o g.ofl",
        "bake " + P("q0001.obj") + " --frames 0..0 --out g#.obj",
        "preview " + P("q0001.obj") + " --frames 0..0 --size 32 --out g.png",
        "kvc merge " + P("q.kvc") + " -o g.kvc",
        "info q0001.obj",
        "watch q0001.obj --seconds 0.1",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        // Made again for each command, because the shell prefix of the previous run removed it.
        fs::create_directories(dir / "gone");
        // The prefix enters the folder, removes it and then replaces the shell with the program
        // through exec, so the program starts in a working folder that no longer exists.
        const CliResult r = RunKorvane("--quiet " + command, "cd " + P("gone") + " && rmdir " + P("gone") + " && exec");
        EXPECT_EQ(r.code, 1) << r.err;
        // rfind with position 0 tests the start of the text: the message must come first on
        // stderr. "terminate called" is what the GNU C++ runtime prints for an uncaught exception.
        EXPECT_EQ(r.err.rfind("korvane: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
    }
}

TEST_F(KorvaneCli, MapShowsWhatPlaysWhen) {
    // Frames 0, 2, 4 and 6 at rate 0.5 give positions 0, 1, 2 and 3. The three files have indices
    // 0 to 2, so pingpong turns position 3 back to index 1. All positions are whole, hence
    // fraction 0 and index_b equal to index_a even with --blend.
    const CliResult r = RunKorvane("map " + P("q0001.obj") + " --frames 0..6:2 --rate 0.5 --blend --out-of-range pingpong --format csv");
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "frame,index_a,index_b,fraction,before_range,after_range,file");
    // Drops the last column, the file, because its path depends on the scratch folder.
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line.substr(0, line.rfind(',')));
    const std::vector<std::string> expected = {"0,0,0,0,false,false", "2,1,1,0,false,false",
                                               "4,2,2,0,false,false", "6,1,1,0,false,false"};
    EXPECT_EQ(rows, expected);
}

TEST_F(KorvaneCli, MapPrintsFractionsExactly) {
    for (const char* format : {"csv", "json"}) {
        // Frame 1 at this rate is position 0.203125, which is 13/64 and exact in binary. Printing
        // with three decimals, as info does for the scale, would give 0.203 and fail here.
        const CliResult r = RunKorvane("map " + P("q0001.obj") + " --frames 1..1 --rate 0.203125 --blend --format " + format);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("0.203125"), std::string::npos) << r.out;
    }
}

// Every float of an OBJ frame reads back as the float the PLY frame of the same mesh holds.
TEST_F(KorvaneCli, BakedTextFloatsReadBackExactly) {
    // The values are long decimals, very small and large numbers that too few printed digits would
    // change. The three corners share one texture coordinate and one normal, so 9 + 2 + 3 = 14
    // floats are compared.
    std::ofstream(dir / "fine.obj") << "v 0.1 -0.000812345678 3.14159265\nv 1e-7 2 0\nv 0 1 123456.789\n"
                                    << "vt 0.333333333 0.666666667\nvn -0.000812345678 0.99999 0.0123456789\n"
                                    << "f 1/1/1 2/1/1 3/1/1\n";
    ASSERT_EQ(RunKorvane("--quiet bake " + P("fine.obj") + " --frames 0..0 --out " + P("fine_out.obj")).code, 0);
    ASSERT_EQ(RunKorvane("--quiet bake " + P("fine.obj") + " --frames 0..0 --out " + P("fine_out.ply")).code, 0);
    std::ifstream obj(dir / "fine_out.obj");
    std::vector<float> text;
    std::string line;
    while (std::getline(obj, line)) {
        std::istringstream words(line);
        std::string tag, word;
        words >> tag;
        // Keeps the floats in the order of the file. The comparison therefore also expects
        // positions first, then the texture coordinate, then the normal, each of the last two
        // written once.
        if (tag == "v" || tag == "vt" || tag == "vn")
            while (words >> word) text.push_back(std::strtof(word.c_str(), nullptr));
    }
    std::ifstream plyFile(dir / "fine_out.ply", std::ios::binary);
    const std::string ply((std::istreambuf_iterator<char>(plyFile)), {});
    // 11 is the length of "end_header" with its line end; the vertex data starts right after it.
    const size_t body = ply.find("end_header\n") + 11;
    // The fixed offsets below hold only when normals are present, so the test stops here if the
    // header does not declare them.
    ASSERT_NE(ply.find("property float nx"), std::string::npos);
    std::vector<float> binary;
    for (int v = 0; v < 3; ++v) {  // x y z nx ny nz u v per vertex, all corners sharing one normal
        float f[8];
        // Eight floats of 4 bytes make 32 bytes per vertex, so vertex 2 starts at body + 64. Only
        // the first three floats, the position, are kept.
        std::memcpy(f, ply.data() + body + v * 32, 32);
        binary.insert(binary.end(), f, f + 3);
    }
    float uv[2], n[3];
    // In the first vertex u and v follow six floats, at byte 24, and the normal follows three, at
    // byte 12. One vertex is enough as the corners share both; they are appended in the order in
    // which the OBJ text gives them.
    std::memcpy(uv, ply.data() + body + 24, 8);
    std::memcpy(n, ply.data() + body + 12, 12);
    binary.insert(binary.end(), uv, uv + 2);
    binary.insert(binary.end(), n, n + 3);
    EXPECT_EQ(text, binary);
}

TEST_F(KorvaneCli, BakeWritesTheBlendOfNeighbours) {
    // At rate 0.5 the frames 0 to 4 fall on positions 0, 0.5, 1, 1.5 and 2, so the odd frames are
    // blends. The folder "out" does not exist yet; the bake has to make it.
    const CliResult r = RunKorvane("--quiet bake " + P("q0001.obj") + " --frames 0..4 --rate 0.5 --blend --cache --out " +
                         P("out/b####.obj"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("baked 5 frames"), std::string::npos) << r.out;
    for (int f = 0; f <= 4; ++f) EXPECT_TRUE(fs::exists(dir / "out" / ("b000" + std::to_string(f) + ".obj"))) << f;
    std::ifstream half(dir / "out" / "b0001.obj");  // half-way between x = 0 and x = 10
    std::string first;
    // Skips to the first vertex line. The space in "v " keeps "vt" and "vn" lines from matching.
    while (std::getline(half, first) && first.rfind("v ", 0) != 0) {
    }
    EXPECT_EQ(first, "v 5 0 0");

    // A single frame may have a name without '#'.
    const CliResult ply = RunKorvane("--quiet bake " + P("q0001.obj") + " --frames 2..2 --out " + P("out/one.ply"));
    ASSERT_EQ(ply.code, 0) << ply.err;
    std::ifstream header(dir / "out" / "one.ply");
    std::string magic;
    std::getline(header, magic);
    EXPECT_EQ(magic, "ply");
}

TEST_F(KorvaneCli, CacheFileRoundTripAndVerify) {
    const CliResult cache = RunKorvane("--quiet cache " + P("q0001.obj") + " -o " + P("seq.kvc"));
    ASSERT_EQ(cache.code, 0) << cache.err;
    EXPECT_NE(cache.out.find("cached 3 of 3 files"), std::string::npos) << cache.out;

    const CliResult info = RunKorvane("--quiet kvc info " + P("seq.kvc") + " --format csv");
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("index,file,vertices,faces,normals,map_channels,materials\n0,q0001.obj,4,2,0,1,0"),
              std::string::npos)
        << info.out;
    EXPECT_EQ(RunKorvane("--quiet kvc verify " + P("seq.kvc")).code, 0);

    // Every cut of the file is damaged.
    const auto size = fs::file_size(dir / "seq.kvc");
    // Cuts by one byte, to half, to 40 bytes and to 3 bytes, so the damage falls at the very end,
    // in the middle and near the start. The casts give the list one element type, which the loop's
    // deduction needs.
    for (auto cut : {size - 1, size / 2, uintmax_t(40), uintmax_t(3)}) {
        // Starts again from the whole file each time; without overwrite_existing the second copy
        // would throw, as cut.kvc is already there.
        fs::copy_file(dir / "seq.kvc", dir / "cut.kvc", fs::copy_options::overwrite_existing);
        fs::resize_file(dir / "cut.kvc", cut);
        const CliResult verify = RunKorvane("--quiet kvc verify " + P("cut.kvc"));
        EXPECT_EQ(verify.code, 1) << cut;
        EXPECT_NE(verify.err.find("damaged"), std::string::npos) << verify.err;
    }
    EXPECT_EQ(RunKorvane("--quiet kvc verify " + P("none.kvc")).code, 1);
    EXPECT_EQ(RunKorvane("--quiet kvc info " + P("model.xyz")).code, 1);
}

TEST_F(KorvaneCli, PreviewDrawsTheMeshes) {
    const CliResult r = RunKorvane("--quiet preview " + P("q0001.obj") + " --frames 0..2 --size 64 --out " + P("sheet.png"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("3 thumbnails"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::exists(dir / "sheet.png"));
    std::ifstream png(dir / "sheet.png", std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG file starts with one non-text byte followed by the letters "PNG", hence the offset of
    // 1.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// Pixels of a sheet whose red is well above their green and blue.
int RedPixels(const fs::path& png) {
    // An image that cannot be loaded is null with height 0, so the result is 0. A count of 0 thus
    // proves something only after the command that wrote the sheet has succeeded.
    const QImage image(QString::fromStdString(png.string()));
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Grey fails at any brightness because red must exceed twice the others: (200, 90, 90)
            // counts, (200, 110, 110) does not. The floor of 100 leaves dark pixels out.
            if (c.red() > 100 && c.red() > 2 * c.green() && c.red() > 2 * c.blue()) ++red;
        }
    return red;
}

TEST_F(KorvaneCli, PreviewShowsTheDiffuseColoursOfTheMaterialsWhenAsked) {
    {
        // The inner block closes the stream, so the mesh is completely on disk before the program
        // reads it.
        std::ofstream obj(dir / "red.obj");
        obj << "mtllib red.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nusemtl red\nf 1 2 3 4\n";
        std::ofstream(dir / "red.mtl") << "newmtl red\nKd 0.9 0.05 0.05\n";
    }
    const std::string base = "--quiet preview " + P("red.obj") + " --frames 0..0 --size 64 --out ";
    const CliResult plain = RunKorvane(base + P("plain.png"));
    ASSERT_EQ(plain.code, 0) << plain.err;
    const CliResult materials = RunKorvane(base + P("materials.png") + " --materials");
    ASSERT_EQ(materials.code, 0) << materials.err;
    // The two runs differ in --materials and the output name alone, so the red seen in the second
    // sheet comes from the option.
    EXPECT_EQ(RedPixels(dir / "plain.png"), 0);
    EXPECT_GT(RedPixels(dir / "materials.png"), 200);
}

TEST_F(KorvaneCli, WatchReportsSaves) {
    WriteQuad(dir / "take.obj", 0);
    const std::string command = std::string(KORVANE_CLI) + " --quiet watch " + P("take.obj") + " --seconds 4";
    // popen lets the test go on while the program runs; the saves below have to happen during its
    // 4 seconds.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    // Blocks until the program has printed its first line, so no save is made before the watch has
    // begun.
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    EXPECT_NE(std::string(line).find("watching"), std::string::npos) << line;
    // The program watches now; its watcher reads the folder a moment later, so save twice.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteQuad(dir / "take.obj", 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // Comes about 1.3 seconds after the first line, well inside the 4 seconds. One reload is
    // enough for the checks, so it does not matter if the first save went unnoticed.
    WriteQuad(dir / "take.obj", 6);
    std::string rest;
    while (std::fgets(line, sizeof line, pipe)) rest += line;
    // Called after the loop has read to the end of the output, which comes when the program closes
    // it; the result 0 means that it ended with exit code 0.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_NE(rest.find("reload 1: "), std::string::npos) << rest;
    EXPECT_NE(rest.find("(4 vertices, 2 faces)"), std::string::npos) << rest;
}

}  // namespace

// The "N more files" line of info on unpadded and mixed numbering; files named as the rows say.
TEST_F(KorvaneCli, InfoTellsWhatAnotherDigitCountLeavesOut) {
    struct Case {
        std::string row;
        std::vector<std::string> files;
        std::string name;
        std::string count;
        std::string leftOut;  // empty: no such line
    };
    std::vector<std::string> waves;
    // Unpadded numbers: 1 to 9 have one digit and 10 to 24 have two, which gives the 9 and 15
    // files of the first two rows, either way round.
    for (int i = 1; i <= 24; ++i) waves.push_back("wave" + std::to_string(i) + ".obj");
    // In the mixed row p4 and p05 are left out of the four-digit sequence, which makes 2 more
    // files. p_b7 is not counted, because its text before the number differs.
    const std::vector<Case> cases = {
        {"wave1 to wave24, one digit", waves, "wave3.obj", "9 files", "15 more files waveN.obj"},
        {"wave1 to wave24, two digits", waves, "wave24.obj", "15 files", "9 more files waveN.obj"},
        {"mixed padding", {"p0001.obj", "p0002.obj", "p0003.obj", "p4.obj", "p05.obj", "p_b7.obj"}, "p0002.obj",
         "3 files", "2 more files pN.obj"},
        {"one other", {"m0001.obj", "m2.obj"}, "m0001.obj", "1 file", "1 more file mN.obj"},
        {"no siblings", {"solo0001.obj", "solo0002.obj"}, "solo0001.obj", "2 files", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Each row has its own folder, so files of one row are never siblings in another. The row
        // text contains spaces, so the suggested command must quote the path.
        const fs::path folder = dir / c.row;
        fs::create_directories(folder);
        for (const std::string& file : c.files) WriteQuad(folder / file, 0);
        const std::string name = ShellWord(folder / c.name);
        const CliResult r = RunKorvane("--quiet info " + name);
        ASSERT_EQ(r.code, 0) << r.err;
        // The text before the count and the line end after it pin the number down: "9 files"
        // cannot match inside "19 files".
        EXPECT_NE(r.out.find("numbered sequence, " + c.count + "\n"), std::string::npos) << r.out;
        if (c.leftOut.empty()) {
            EXPECT_EQ(r.out.find("more file"), std::string::npos) << r.out;
            continue;
        }
        // The part before the first digit, such as "wave" for wave24.obj. The suggested command
        // leaves [0-9]* outside the quotes, so that the shell still expands it.
        const std::string prefix = c.name.substr(0, c.name.find_first_of("0123456789"));
        EXPECT_NE(r.out.find(c.leftOut + " with another digit count left out; to play all in order: korvane ofl '" +
                             (folder / prefix).string() + "'[0-9]*.obj -o '" + (folder / prefix).string() + ".ofl'\n"),
                  std::string::npos)
            << r.out;
        // Beside CSV the line goes to stderr: the output stays one table.
        const CliResult csv = RunKorvane("--quiet info " + name + " --format csv");
        EXPECT_EQ(csv.out.find("more file"), std::string::npos) << csv.out;
        EXPECT_NE(csv.err.find(c.leftOut), std::string::npos) << csv.err;
    }
}

// ofl writes what the list reader takes back: info on the list plays the files in natural order.
TEST_F(KorvaneCli, OflListThenInfoPlaysTheFilesInNaturalOrder) {
    fs::create_directories(dir / "waves");
    std::string files;
    // The files are passed from 24 down to 1, so the order in the list cannot simply be that of
    // the arguments.
    for (int i = 24; i >= 1; --i) {
        WriteQuad(dir / "waves" / ("wave" + std::to_string(i) + ".obj"), float(i));
        files += " " + P("waves/wave" + std::to_string(i) + ".obj");
    }
    fs::create_directories(dir / "other");
    // Lies outside the folder of the list, and its name starts with '#', which must come back as a
    // file name when info reads the list.
    WriteQuad(dir / "other" / "#x.obj", 0);
    // An older list stands in the way: the command has to replace its text, not add to it.
    std::ofstream(dir / "waves" / "list.ofl") << "old list\n";

    const CliResult made = RunKorvane("--quiet ofl" + files + " " + P("other/#x.obj") + " --turns -1 --scale 2.54 -o " +
                                   P("waves/list.ofl"));
    ASSERT_EQ(made.code, 0) << made.err;
    std::ifstream list(dir / "waves" / "list.ofl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(list, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], (dir / "other" / "#x.obj").string() + "|-|2.54");  // outside the list's folder: absolute
    EXPECT_EQ(lines[1], "wave1.obj|-|2.54");
    EXPECT_EQ(lines[2], "wave2.obj|-|2.54");
    EXPECT_EQ(lines[10], "wave10.obj|-|2.54");
    // After a successful write no temporary file may remain beside the list.
    for (const auto& entry : fs::directory_iterator(dir / "waves"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    const CliResult info = RunKorvane("--quiet info " + P("waves/list.ofl") + " --format csv");
    ASSERT_EQ(info.code, 0) << info.err;
    std::istringstream rows(info.out);
    std::string row;
    std::getline(rows, row);
    // The first read takes the header, this one the first row. Relative names in the list come
    // back joined to the folder of the list, "-" as turns -1 and 2.54 with three decimals.
    std::getline(rows, row);
    EXPECT_EQ(row, "0," + (dir / "other" / "#x.obj").string() + ",yes,-1,2.540,Wavefront OBJ");
    for (int i = 1; i <= 24; ++i) {
        ASSERT_TRUE(std::getline(rows, row));
        EXPECT_EQ(row, std::to_string(i) + "," + (dir / "waves" / ("wave" + std::to_string(i) + ".obj")).string() +
                           ",yes,-1,2.540,Wavefront OBJ");
    }

    // Without --turns and --scale a line is the path alone; a sub-folder stays relative.
    fs::create_directories(dir / "waves" / "sub");
    WriteQuad(dir / "waves" / "sub" / "a10.obj", 0);
    WriteQuad(dir / "waves" / "sub" / "a9.obj", 0);
    // Given as a10, a9 and expected as a9, a10: the numbers are compared by value here too.
    ASSERT_EQ(RunKorvane("--quiet ofl " + P("waves/sub/a10.obj") + " " + P("waves/sub/a9.obj") + " -o " +
                         P("waves/sub.ofl"))
                  .code,
              0);
    std::ifstream plain(dir / "waves" / "sub.ofl");
    const std::string text(std::istreambuf_iterator<char>(plain), {});
    EXPECT_EQ(text, "sub/a9.obj\nsub/a10.obj\n");
}

TEST_F(KorvaneCli, OflUsageAndFailures) {
    struct Case {
        std::string args;
        int code;
        std::string inErr;
    };
    const std::vector<Case> cases = {
        {"ofl --help", 0, ""},
        {"ofl -o " + P("l.ofl"), 2, "FILE"},
        {"ofl " + P("q0001.obj"), 2, "--out"},
        {"ofl " + P("q0001.obj") + " -o " + P("l.txt"), 2, ".ofl"},
        {"ofl " + P("q0001.obj") + " --turns 4 -o " + P("l.ofl"), 2, "--turns"},
        {"ofl " + P("q0001.obj") + " --scale -1 -o " + P("l.ofl"), 2, "--scale"},
        {"ofl " + P("q0001.obj") + " --scale inf -o " + P("l.ofl"), 2, "--scale"},
        {"ofl " + P("q0001.obj") + " " + P("none.obj") + " -o " + P("l.ofl"), 1,
         (dir / "none.obj").string() + ": No such file or directory"},
        {"ofl " + P("q0001.obj") + " " + P("model.xyz") + " -o " + P("l.ofl"), 1,
         (dir / "model.xyz").string() + ": no loaded importer reads \".xyz\" files"},
        {"ofl " + P("a|b.obj") + " -o " + P("l.ofl"), 1, "cannot hold the character \"|\""},
        {"ofl " + P("q0001.obj") + " -o " + P("nofolder/l.ofl"), 1,
         (dir / "nofolder/l.ofl").string() + ": No such file or directory"},
        {"ofl " + P("q0001.obj") + " -o " + P("list.ofl/l.ofl"), 1, ": Not a directory"},
    };
    // The file really exists, so the refusal is about its name: '|' separates the fields of a list
    // line.
    WriteQuad(dir / "a|b.obj", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = RunKorvane("--quiet " + c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
        // No row may leave a list behind, not even those where the first file is sound and the
        // second one fails.
        EXPECT_FALSE(fs::exists(dir / "l.ofl"));
    }
}
