// Every command under an address-space limit (ulimit -v, as farm nodes set) ends with exit 0, or
// with exit 1 and a line that says memory ran out: no thread start or allocation that fails ends
// the program. A list file far larger than the limit is read as a stream.
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/Sanitizers.h"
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
        // A sequence of twelve such files, as links to one.
        fs::create_directories(folder->Path() / "many");
        for (int i = 1; i <= 12; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "big%04d.obj", i);
            fs::create_hard_link(folder->Path() / "big0001.obj", folder->Path() / "many" / name);
        }
        // A list as large as the limits below and then some, all of it a hole.
        std::FILE* list = std::fopen((folder->Path() / "sparse.ofl").c_str(), "w");
        std::fclose(list);
        fs::resize_file(folder->Path() / "sparse.ofl", 768ull << 20);
    }
    static void TearDownTestSuite() { delete folder; }
    static std::string Q(const std::string& name) { return ShellWord(folder->Path() / name); }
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
            EXPECT_TRUE(r.code == 0 || r.code == 1 ||
                        (r.code == 3 && command.rfind("cache", 0) == 0))
                << "exit " << r.code << ": " << r.err;
            if (r.code != 0) {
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

// The first processor this process may run on, for a run with one worker.
std::string FirstProcessor() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) return std::to_string(cpu);
    return "0";
}

// Caching that the free-memory rule stops part-way claims no success: exit 3, a line with how
// many files of how many and the memory seen; the .kvc holds the files cached.
TEST_F(MemoryLimits, ACacheTheFreeMemoryRuleStopsPartWayExitsThree) {
    const std::string seq = Q("many/big0001.obj");
    // What the program maps itself, from what a run that caches nothing sees free under 2 GiB.
    const CliResult probe = Run(2048, "cache " + seq + " --free-mem 100 -o " + Q("probe.kvc"));
    ASSERT_EQ(probe.code, 1) << probe.err;
    const size_t is = probe.err.find(" MiB is free under ulimit -v");
    ASSERT_NE(is, std::string::npos) << probe.err;
    const int freeMiB = std::stoi(probe.err.substr(probe.err.rfind(' ', is - 1) + 1));
    // 1 GiB kept free and room for about two meshes of the twelve, with one worker.
    const int limitMB = (2048 - freeMiB) + 1024 + 150;
    const CliResult r = RunKorvane(
        "--quiet cache " + seq + " --free-mem 1 -o " + Q("part.kvc"),
        "ulimit -v " + std::to_string(limitMB * 1024) + " && exec taskset -c " + FirstProcessor());
    EXPECT_EQ(r.code, 3) << r.out << r.err;
    EXPECT_NE(r.err.find("big0001.obj: cached only "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" of 12 files: caching keeps 1 GiB of memory free, and "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("part.kvc holds those "), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_regular_file(folder->Path() / "part.kvc"));
    const CliResult verify = RunKorvane("--quiet kvc verify " + Q("part.kvc"));
    EXPECT_EQ(verify.code, 0) << verify.out << verify.err;
    const CliResult help = RunKorvane("cache --help");
    EXPECT_NE(help.out.find("--free-mem"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("3 the free-memory rule stopped caching part-way"), std::string::npos)
        << help.out;
}

}  // namespace
