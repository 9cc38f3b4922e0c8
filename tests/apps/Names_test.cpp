// Names are what the file system holds: a folder and a sequence named in any script, with
// spaces, quotes, a colon, a newline or bytes that are not UTF-8 at all, go through every
// command under the "C" locale, named relative to the working folder as a user types them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TempNames.h"

namespace fs = std::filesystem;

namespace {

struct NameCase {
    const char* label;
    std::string name;
};

const NameCase kNames[] = {
    {"Accents", "Müller café"},
    {"Cjk", "東京の撮影"},
    {"Emoji", "take🎬"},
    {"Spaces", "my take  two"},
    {"Quotes", "bob's \"walk\""},
    {"Colon", "take 1:2"},
    {"Newline", "line\nbreak"},
    {"CarriageReturn", "line\rbreak"},
    {"NotUtf8", "lat\xE9in1\xFF"},
    {"CutSequence", "cut\xE6\x97"},
};

class Names : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override {
        const std::string& name = GetParam().name;
        folder = scratch.Path() / name;
        fs::create_directories(folder);
        for (int i = 1; i <= 2; ++i) {
            std::ofstream(folder / File(i)) << "v 0 0 0\nv 1 0 0\nv " << i << " 1 0\nf 1 2 3\n";
        }
    }
    std::string File(int i) const { return GetParam().name + "_000" + std::to_string(i) + ".obj"; }
    // The name as a script's string literal spells it.
    static std::string ScriptText(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return out;
    }
    CliResult Run(std::vector<std::string> args) const {
        args.insert(args.begin(), "--quiet");
        return RunKorvaneIn(folder.string(), args);
    }
    ScratchFolder scratch;
    fs::path folder;
};

TEST_P(Names, WorkInEveryCommand) {
    const std::string& name = GetParam().name;
    const std::string first = File(1), second = File(2);
    struct Step {
        std::vector<std::string> args;
        std::string says;    // on stdout, empty for nothing in particular
        std::string writes;  // a file the step makes in the folder, empty for none
    };
    const std::string kvc = name + ".kvc", ofl = name + ".ofl", scene = name + ".kvs", script = name + ".ms";
    std::ofstream(folder / script) << "k = Korvane filename:\"" << ScriptText(first) << "\"\n"
                                   << "print (k.fn.GetCacheSize())\n"
                                   << "k.fn.CacheMeshes()\n"
                                   << "print (k.fn.SaveCache \"" << ScriptText(name + "_script.kvc") << "\")\n"
                                   << "print (k.fn.LoadCache \"" << ScriptText(name + "_script.kvc") << "\")\n"
                                   << "saveMaxFile \"" << ScriptText(scene) << "\"\n";
    std::vector<Step> steps = {
        {{"info", first}, second, ""},
        {{"map", first, "--frames", "0..1"}, second, ""},
        {{"bake", first, "--frames", "0..1", "--out", name + "_b####.obj"}, "", name + "_b0001.obj"},
        {{"bake", first, "--frames", "0..1", "--out", name + "_b####.ply", "--cache"}, "", name + "_b0001.ply"},
        {{"cache", first, "-o", kvc}, name, kvc},
        {{"cache", first, "--files", "0..0", "-o", "p0.kvc"}, "", "p0.kvc"},
        {{"cache", first, "--files", "1..1", "-o", "p1.kvc"}, "", "p1.kvc"},
        {{"kvc", "info", kvc}, second, ""},
        {{"kvc", "verify", kvc}, "sound", ""},
        {{"kvc", "merge", "p1.kvc", "p0.kvc", "-o", name + "_merged.kvc"}, "", name + "_merged.kvc"},
        {{"kvc", "verify", name + "_merged.kvc"}, "sound", ""},
        {{"script", script}, "true", name + "_script.kvc"},
        {{"assets", scene}, first, ""},
        {{"preview", first, "--frames", "0..1", "--size", "32", "--out", name + ".png"}, "", name + ".png"},
        {{"watch", first, "--seconds", "0.3"}, "watching", ""},
    };
    // A list holds one name a line: a name with a line break is refused by name, never cut.
    if (name.find_first_of("\n\r") == std::string::npos) {
        steps.push_back({{"ofl", first, second, "-o", ofl}, "", ofl});
        steps.push_back({{"info", ofl}, second, ""});
        steps.push_back({{"cache", ofl, "-o", name + "_list.kvc"}, "", name + "_list.kvc"});
        // A list in the folder above names the files through the folder's name.
        steps.push_back({{"ofl", first, second, "-o", "../" + ofl}, "", "../" + ofl});
        steps.push_back({{"bake", "../" + ofl, "--frames", "1..1", "--out", name + "_up#.obj"}, "",
                         name + "_up1.obj"});
    } else {
        const CliResult r = Run({"ofl", first, second, "-o", ofl});
        EXPECT_EQ(r.code, 1);
        const std::string end = name.find('\n') != std::string::npos ? "LF" : "CR";
        EXPECT_EQ(r.err, "korvane: " + first + ": a list line cannot hold the character " + end + " of its name\n");
        EXPECT_FALSE(fs::exists(folder / ofl));
    }
    for (const Step& step : steps) {
        std::string line;
        for (const std::string& a : step.args) line += a + " ";
        SCOPED_TRACE(line);
        const CliResult r = Run(step.args);
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(step.says), std::string::npos) << r.out;
        if (!step.writes.empty()) {
            EXPECT_TRUE(fs::is_regular_file(folder / step.writes));
        }
    }
}

// JSON is UTF-8 text whatever the name: a byte that is no UTF-8 goes as \udcXX (U+DC00 + byte,
// Python's surrogateescape), so the name comes back byte for byte; CSV quotes a name's line ends.
TEST_P(Names, JsonStaysUtf8AndCsvKeepsOneRowAFile) {
    const std::string& name = GetParam().name;
    const CliResult json = Run({"info", File(1), "--format", "json"});
    EXPECT_EQ(json.code, 0) << json.err;
    EXPECT_TRUE(platform::IsValidUtf8(json.out)) << json.out;
    if (!platform::IsValidUtf8(name)) {
        EXPECT_NE(json.out.find("\\udc"), std::string::npos) << json.out;
    }
    const CliResult csv = Run({"info", File(1), "--format", "csv"});
    EXPECT_EQ(csv.code, 0) << csv.err;
    size_t rowEnds = 0;  // line ends outside quotes, as a CSV reader counts rows
    bool quoted = false;
    for (char c : csv.out) {
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) ++rowEnds;
    }
    EXPECT_EQ(rowEnds, 3u) << csv.out;  // the header and the two files
}

// A name of the 255 bytes a file name may have, ending in ext: "x" bytes, or three-byte CJK
// characters for as many as fit (the rest "x").
std::string LongestName(const std::string& fill, const std::string& ext) {
    std::string name;
    while (name.size() + fill.size() + ext.size() <= 255) name += fill;
    return name + std::string(255 - name.size() - ext.size(), 'x') + ext;
}

class LongNames : public ::testing::TestWithParam<NameCase> {};

// Every writer takes an output name of the most bytes allowed: its temporary file beside it is
// legal too, and nothing of it stays.
TEST_P(LongNames, EveryWriterTakesTheLongestName) {
    ScratchFolder scratch;
    const fs::path folder = scratch.Path();
    for (int i = 1; i <= 2; ++i)
        std::ofstream(folder / ("s_000" + std::to_string(i) + ".obj"))
            << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::string& fill = GetParam().name;
    const std::string kvc = LongestName(fill, ".kvc"), merged = LongestName(fill, "_m.kvc"),
                      scriptKvc = LongestName(fill, "_s.kvc"), scene = LongestName(fill, ".kvs"),
                      ofl = LongestName(fill, ".ofl"), png = LongestName(fill, ".png"),
                      frame = LongestName(fill, "1.obj"), plyPattern = LongestName(fill, "#.ply");
    std::string ply = plyPattern;
    ply[ply.size() - 5] = '1';
    for (const std::string* name : std::initializer_list<const std::string*>{
             &kvc, &merged, &scriptKvc, &scene, &ofl, &png, &frame, &ply})
        ASSERT_EQ(name->size(), 255u) << *name;
    std::ofstream(folder / "long.ms") << "k = Korvane filename:\"s_0001.obj\"\nk.fn.CacheMeshes()\n"
                                      << "print (k.fn.SaveCache \"" << scriptKvc << "\")\n"
                                      << "saveMaxFile \"" << scene << "\"\n";
    struct Step {
        std::vector<std::string> args;
        std::string writes;
    };
    const std::vector<Step> steps = {
        {{"bake", "s_0001.obj", "--frames", "1..1", "--out",
          frame.substr(0, frame.size() - 5) + "#.obj"},
         frame},
        {{"bake", "s_0001.obj", "--frames", "1..1", "--out", plyPattern, "--cache"}, ply},
        {{"ofl", "s_0001.obj", "s_0002.obj", "-o", ofl}, ofl},
        {{"cache", "s_0001.obj", "-o", kvc}, kvc},
        {{"cache", "s_0001.obj", "--files", "0..0", "-o", "p0.kvc"}, "p0.kvc"},
        {{"cache", "s_0001.obj", "--files", "1..1", "-o", "p1.kvc"}, "p1.kvc"},
        {{"kvc", "merge", "p0.kvc", "p1.kvc", "-o", merged}, merged},
        {{"preview", "s_0001.obj", "--frames", "1..1", "--size", "32", "--out", png}, png},
        {{"script", "long.ms"}, scriptKvc},
        {{"info", ofl}, ""},
        {{"kvc", "verify", merged}, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args[0] + " " + step.writes);
        std::vector<std::string> args = step.args;
        args.insert(args.begin(), "--quiet");
        const CliResult r = RunKorvaneIn(folder.string(), args);
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        if (!step.writes.empty()) {
            EXPECT_TRUE(fs::is_regular_file(folder / step.writes));
            EXPECT_TRUE(TemporariesOf(folder, step.writes).empty());
        }
    }
    EXPECT_TRUE(fs::is_regular_file(folder / scene));
}

// An output name that no file can have, a folder there or a name past 255 bytes, or one whose
// FIFO or device ("/dev/null") a file would replace, is refused before any work, naming the
// output and the reason; nothing is left beside it.
TEST(OutputNames, ThatCannotBeAFileAreRefusedFirst) {
    ScratchFolder scratch;
    const fs::path folder = scratch.Path();
    for (int i = 1; i <= 2; ++i) std::ofstream(folder / ("s_000" + std::to_string(i) + ".obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    ASSERT_EQ(RunKorvaneIn(folder.string(), {"--quiet", "cache", "s_0001.obj", "-o", "part.kvc"}).code, 0);
    struct Writer {
        std::vector<std::string> args;  // the output name follows
        std::string ext;
    };
    const Writer writers[] = {
        {{"bake", "s_0001.obj", "--frames", "1..1", "--out"}, ".obj"},
        {{"cache", "s_0001.obj", "-o"}, ".kvc"},
        {{"preview", "s_0001.obj", "--frames", "1..1", "--size", "32", "--out"}, ".png"},
        {{"ofl", "s_0001.obj", "s_0002.obj", "-o"}, ".ofl"},
        {{"kvc", "merge", "part.kvc", "-o"}, ".kvc"},
    };
    for (const Writer& w : writers) {
        const std::string folderName = "taken" + w.ext, longName = std::string(252, 'l') + w.ext,
                          fifoName = "pipe" + w.ext;
        fs::create_directories(folder / folderName);
        if (!fs::exists(folder / fifoName)) {
            ASSERT_EQ(::mkfifo((folder / fifoName).c_str(), 0644), 0);
        }
        for (const auto& [out, reason] : {std::pair{folderName, std::string("Is a directory")},
                                          std::pair{longName, std::string("File name too long")},
                                          std::pair{fifoName, std::string("not a regular file")},
                                          std::pair{std::string("made/"), std::string("no file name")},
                                          std::pair{std::string(), std::string("no file name")}}) {
            // A writer that asks for its extension refuses a name without one as a usage error.
            const bool noName = reason == "no file name", usage = noName && (w.ext == ".obj" || w.ext == ".ofl");
            std::vector<std::string> args = w.args;
            args.insert(args.begin(), "--quiet");
            args.push_back(out);
            SCOPED_TRACE(args[1] + " " + reason);
            const CliResult r = RunKorvaneIn(folder.string(), args);
            EXPECT_EQ(r.code, usage ? 2 : 1) << r.out << r.err;
            if (!usage) {
                EXPECT_EQ(r.err.rfind("korvane: " + out + ": ", 0), 0u) << r.err;
                EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
            }
            EXPECT_FALSE(fs::exists(folder / "made")) << "a folder was made for a name that is no file";
            std::error_code ec;
            EXPECT_FALSE(fs::is_regular_file(folder / out, ec));
            if (out == fifoName) {
                EXPECT_TRUE(fs::is_fifo(folder / out));
            }
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LongNames,
                         ::testing::Values(NameCase{"Ascii", "x"}, NameCase{"Cjk", "東"},
                                           NameCase{"Accents", "é"}),
                         [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(Table, Names, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
