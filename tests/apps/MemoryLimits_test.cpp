// Every command under an address-space limit (ulimit -v, as farm nodes set) ends with exit 0, or
// with exit 1 and a line that says memory ran out: no thread start or allocation that fails ends
// the program. A list file far larger than the limit is read as a stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// An OBJ grid of n × n vertices, two triangles a cell (n = 1000: 2 M triangles, 57 MB).
void WriteGrid(const fs::path& path, int n) {
    FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) std::fprintf(out, "v %d %d 0\n", i, j);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const int a = i * n + j + 1;
            std::fprintf(out, "f %d %d %d\nf %d %d %d\n", a, a + 1, a + n + 1, a, a + n + 1, a + n);
        }
    std::fclose(out);
}

// The program under test is built as this test is. AddressSanitizer reserves terabytes of shadow
// memory at start-up, which no address-space limit allows.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

class MemoryLimits : public ::testing::Test {
protected:
    void SetUp() override {
        if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room";
    }
    static void SetUpTestSuite() {
        if (kAddressSanitizer) return;
        folder = new ScratchFolder;
        WriteGrid(folder->Path() / "big0001.obj", 1000);
        fs::copy_file(folder->Path() / "big0001.obj", folder->Path() / "big0002.obj");
        fs::create_directories(folder->Path() / "one");
        WriteGrid(folder->Path() / "one" / "single.obj", 3);
        // A list as large as the limits below and then some, all of it a hole.
        std::FILE* list = std::fopen((folder->Path() / "sparse.ofl").c_str(), "w");
        std::fclose(list);
        fs::resize_file(folder->Path() / "sparse.ofl", 768ull << 20);
    }
    static void TearDownTestSuite() { delete folder; }
    static std::string Q(const std::string& name) { return "'" + (folder->Path() / name).string() + "'"; }
    static CliResult Run(int limitMB, const std::string& args) {
        return RunKorvane("--quiet " + args, "ulimit -v " + std::to_string(limitMB * 1024) + " && exec");
    }
    static ScratchFolder* folder;
};
ScratchFolder* MemoryLimits::folder = nullptr;

TEST_F(MemoryLimits, EveryCommandEndsWithAnExitCodeAndALineNamingMemory) {
    const std::vector<std::string> commands = {
        "info " + Q("big0001.obj") + " --meshes",
        "bake " + Q("big0001.obj") + " --frames 0..1 --out " + Q("out/f#.ply"),
        "bake " + Q("big0001.obj") + " --frames 0..1 --cache --out " + Q("out/c#.obj"),
        "cache " + Q("big0001.obj") + " -o " + Q("out/c.kvc"),
        "preview " + Q("big0001.obj") + " --frames 0..1 --size 64 --out " + Q("out/p.png"),
        "map " + Q("big0001.obj") + " --frames 0..3 --blend",
    };
    for (const int limitMB : {200, 300, 450, 600}) {
        for (const std::string& command : commands) {
            SCOPED_TRACE("ulimit -v " + std::to_string(limitMB) + " MB: " + command);
            const CliResult r = Run(limitMB, command);
            EXPECT_TRUE(r.code == 0 || r.code == 1) << "exit " << r.code << ": " << r.err;
            if (r.code == 1) {
                EXPECT_NE(r.err.find("memory"), std::string::npos) << r.err;
            }
            EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
            std::printf("ulimit -v %d MB, %.40s...: exit %d %s", limitMB, command.c_str(), r.code,
                        r.err.empty() ? "\n" : r.err.substr(r.err.find_last_of('\n', r.err.size() - 2) + 1).c_str());
        }
    }
}

TEST_F(MemoryLimits, AListLargerThanTheLimitIsReadAsAStream) {
    const CliResult r = Run(300, "info " + Q("sparse.ofl"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("sparse.ofl: no files to import"), std::string::npos) << r.err;
}

TEST_F(MemoryLimits, CacheSaysWhyNothingWasCached) {
    const CliResult single = RunKorvane("--quiet cache " + Q("one/single.obj") + " -o " + Q("single.kvc"));
    EXPECT_EQ(single.code, 1);
    EXPECT_NE(single.err.find("single.obj: nothing could be cached: it is a single file, and only a sequence"),
              std::string::npos)
        << single.err;
    // Two files under a limit far below what caching keeps free: the free-memory rule holds every import back.
    const CliResult held = Run(300, "cache " + Q("big0001.obj") + " -o " + Q("held.kvc"));
    EXPECT_EQ(held.code, 1);
    EXPECT_NE(held.err.find("nothing could be cached: caching keeps "), std::string::npos) << held.err;
    EXPECT_NE(held.err.find(" MiB is free under ulimit -v"), std::string::npos) << held.err;
}

}  // namespace
