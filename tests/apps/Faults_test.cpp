// The command-line host under faults, on real files: killed with SIGKILL at several points of a
// cache save and a scene save, interrupted with SIGINT in quiet and normal mode (the time to exit
// is printed, not asserted), and writing to a full disk. Whatever happens, the file at the target
// is the previous one, byte for byte, or a complete new one; what a kill leaves beside it goes
// with the next save.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TempNames.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A grid of n × n vertices shifted by k: large enough that caching and saving take a moment.
void WriteGrid(const fs::path& path, int n, float k) {
    std::string text;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) text += "v " + std::to_string(i + k) + " " + std::to_string(j) + " 0\n";
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const int a = i * n + j + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 1) + " " +
                    std::to_string(a + n) + "\n";
        }
    std::ofstream(path) << text;
}

// The program started with args (argument words), its output going to files in folder.
struct Running {
    pid_t pid = -1;
    Clock::time_point started;

    // Waits for the end; the exit code, or 128 + the signal that ended it.
    int Wait() const {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// With onOneProcessor the program runs on the first processor this test may use, so that the
// parallel importers take long enough over one file to be interrupted in it.
Running Start(const std::vector<std::string>& args, const fs::path& folder,
              bool onOneProcessor = false) {
    std::vector<char*> argv;
    const std::string program = KORVANE_CLI;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
    Running run;
    std::fflush(stdout);  // nothing buffered goes to the child
    run.started = Clock::now();
    run.pid = ::fork();
    if (run.pid == 0) {
        cpu_set_t allowed, one;
        CPU_ZERO(&one);
        if (onOneProcessor && ::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &one);
                    ::sched_setaffinity(0, sizeof one, &one);
                    break;
                }
        }
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return run;
}

void SleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Sends signal delay seconds after the start; how long the program took to end after it, and its
// exit code in code.
double InterruptAfter(const Running& run, double delay, int& code, int signal = SIGINT, int times = 1) {
    SleepFor(delay);
    const auto sent = Clock::now();
    for (int i = 0; i < times; ++i) {
        if (i > 0) SleepFor(0.002);  // delivered one by one, not merged into one pending signal
        ::kill(run.pid, signal);
    }
    code = run.Wait();
    return std::chrono::duration<double>(Clock::now() - sent).count();
}

// Waits (at most 20 s) until path exists, as a frame's temporary file does once its write began.
bool WaitForTemporary(const fs::path& folder, const std::string& finalName) {
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;
         SleepFor(0.002))
        if (!TemporariesOf(folder, finalName).empty()) return true;
    return false;
}

// An interrupted bake into folder of frames 0 (and 1) of the same mesh: what is under a frame's
// name is the frame whole (reference, byte for byte), nothing temporary is left, and the last line
// says which frames were not written and how many were.
void ExpectTruthfulCancelledBake(const fs::path& folder, const std::string& ext,
                                 const std::string& reference, const std::string& err) {
    int kept = 0;
    for (int frame : {0, 1}) {
        const fs::path path = folder / ("f" + std::to_string(frame) + ext);
        if (!fs::exists(path)) continue;
        ++kept;
        EXPECT_TRUE(ReadWholeFile(path) == reference) << path << " is not the whole frame";
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path() << " was left";
    const size_t said = err.rfind("korvane: cancelled: ");
    ASSERT_NE(said, std::string::npos) << err;
    const std::string line = err.substr(said, err.find('\n', said) - said);
    EXPECT_NE(line.find(kept == 0 ? std::string("no frames were written")
                                  : std::to_string(kept) +
                                        (kept == 1 ? " frame written so far is kept"
                                                   : " frames written so far are kept")),
              std::string::npos)
        << line;
    // The frames named as not written (given up while written) are not under their names, and
    // frame 0, whose write had begun, is named when it is not there.
    bool namedFirst = false;
    if (const size_t notWritten = line.find(" not written"); notWritten != std::string::npos) {
        const size_t listed = line.find("frame");
        std::istringstream named(line.substr(listed, line.rfind(' ', notWritten - 1) - listed));
        std::string word;
        named >> word;  // "frame" or "frames"
        for (int frame; named >> frame; named.ignore(1)) {
            EXPECT_FALSE(fs::exists(folder / ("f" + std::to_string(frame) + ext))) << line;
            namedFirst = namedFirst || frame == 0;
        }
    }
    EXPECT_EQ(namedFirst, !fs::exists(folder / ("f0" + ext))) << line;
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= 3; ++i) WriteGrid(dir / "small" / ("s000" + std::to_string(i) + ".obj"), 2, float(i));
        for (int i = 1; i <= 8; ++i) WriteGrid(dir / "big" / ("b000" + std::to_string(i) + ".obj"), 250, float(i));
    }
    static void WriteGrid(const fs::path& path, int n, float k) {
        fs::create_directories(path.parent_path());
        ::WriteGrid(path, n, k);
    }
    std::string P(const std::string& name) const { return ShellWord(dir / name); }
    std::string Q(const std::string& name) const { return (dir / name).string(); }
    // A previous cache file at name, of the small sequence; its bytes.
    std::string PreviousCache(const std::string& name) {
        EXPECT_EQ(RunKorvane("--quiet cache " + P("small/s0001.obj") + " -o " + P(name)).code, 0);
        return ReadWholeFile(dir / name);
    }
    // The file at name is the previous one or a sound new cache of the big sequence.
    void ExpectWholeCache(const std::string& name, const std::string& previous) {
        const std::string now = ReadWholeFile(dir / name);
        if (now == previous) return;
        const CliResult verify = RunKorvane("--quiet kvc verify " + P(name));
        EXPECT_EQ(verify.code, 0) << verify.err;
        EXPECT_NE(verify.out.find("sound, 8 meshes"), std::string::npos) << verify.out;
    }
    ScratchFolder scratch;
    fs::path dir = scratch.Path();
};

TEST_F(Faults, AKilledCacheSaveLeavesThePreviousFileOrTheNewOne) {
    const std::string previous = PreviousCache("seq.kvc");
    bool leftover = false;
    for (double delay : {0.05, 0.15, 0.25, 0.4, 0.6}) {
        SCOPED_TRACE(delay);
        const Running run = Start({"--quiet", "cache", Q("big/b0001.obj"), "-o", Q("seq.kvc")}, dir);
        SleepFor(delay);
        ::kill(run.pid, SIGKILL);
        run.Wait();
        ExpectWholeCache("seq.kvc", previous);
        leftover = leftover || !TemporariesOf(dir, "seq.kvc").empty();
        std::ofstream(dir / "seq.kvc", std::ios::binary) << previous;
    }
    // Whatever a kill left beside the file goes with the next save of it.
    std::ofstream(dir / LeftByAnEndedRun("seq.kvc")) << "left by a killed save";
    ASSERT_EQ(RunKorvane("--quiet cache " + P("big/b0001.obj") + " -o " + P("seq.kvc")).code, 0);
    EXPECT_EQ(TemporariesOf(dir, "seq.kvc"), std::vector<std::string>{});
    ExpectWholeCache("seq.kvc", previous);
    std::printf("a kill left a temporary file beside the file: %s\n", leftover ? "yes, once at least" : "never");
}

TEST_F(Faults, AKilledSceneSaveLeavesThePreviousSceneOrTheNewOne) {
    const std::string scene = Q("shot.kvs");
    std::ofstream(dir / "small.ms") << "k = Korvane filename:\"" << Q("small/s0001.obj") << "\"\nsaveScene \"" << scene
                                    << "\"\n";
    ASSERT_EQ(RunKorvane("--quiet script " + P("small.ms")).code, 0);
    const std::string previous = ReadWholeFile(scene);
    // Many objects make the scene file large enough to be caught while it is written.
    std::ofstream(dir / "many.ms") << "for i = 1 to 1000 do (k = Korvane filename:\"" << Q("small/s0001.obj")
                                   << "\" playbackRate:0.5)\nsaveScene \"" << scene << "\"\n";
    for (double delay : {0.1, 0.3, 0.6}) {
        SCOPED_TRACE(delay);
        const Running run = Start({"--quiet", "script", Q("many.ms")}, dir);
        SleepFor(delay);
        ::kill(run.pid, SIGKILL);
        run.Wait();
        if (ReadWholeFile(scene) != previous) {
            EXPECT_EQ(RunKorvane("--quiet assets " + P("shot.kvs")).code, 0);
        }
        std::ofstream(scene, std::ios::binary) << previous;
    }
    std::ofstream(dir / LeftByAnEndedRun("shot.kvs")) << "left by a killed save";
    ASSERT_EQ(RunKorvane("--quiet script " + P("small.ms")).code, 0);
    EXPECT_EQ(TemporariesOf(dir, "shot.kvs"), std::vector<std::string>{});
    EXPECT_EQ(ReadWholeFile(scene), previous);
}

TEST_F(Faults, AnInterruptCancelsCachingAndSavingInEveryMode) {
    const std::string previous = PreviousCache("seq.kvc");
    for (const char* mode : {"--quiet", "--verbose=0"}) {
        for (double delay : {0.1, 0.25, 0.4}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(delay));
            int code = 0;
            const double seconds =
                InterruptAfter(Start({mode, "cache", Q("big/b0001.obj"), "-o", Q("seq.kvc")}, dir), delay, code);
            const std::string err = ReadWholeFile(dir / "stderr.txt");
            const size_t said = err.rfind("korvane:");
            std::printf("%-11s SIGINT at %.2f s: ended %.3f s later, exit %d: %s\n", mode, delay, seconds, code,
                        said == std::string::npos ? "(nothing said)" : err.substr(said, err.find('\n', said) - said).c_str());
            if (code == 0) {  // the run had ended before the signal came
                ExpectWholeCache("seq.kvc", previous);
            } else if (err.find("korvane:") == std::string::npos) {  // it came before the program listened
                EXPECT_EQ(code, 128 + SIGINT);
                EXPECT_EQ(ReadWholeFile(dir / "seq.kvc"), previous);
            } else {
                EXPECT_EQ(code, 130) << err;
                EXPECT_NE(err.find("cancelled"), std::string::npos) << err;
                if (err.find("was written whole") == std::string::npos) {
                    EXPECT_EQ(ReadWholeFile(dir / "seq.kvc"), previous);
                }
            }
            EXPECT_EQ(TemporariesOf(dir, "seq.kvc"), std::vector<std::string>{});
            std::ofstream(dir / "seq.kvc", std::ios::binary) << previous;
        }
    }
}

// One big file: the interrupt stops its import too, not only the work between files, in quiet
// mode and under the progress display, for SIGINT and SIGTERM; a bake writes no frame from a
// cancelled import and a cache saves nothing.
TEST_F(Faults, AnInterruptStopsTheImportOfABigFileInEveryMode) {
    WriteGrid(dir / "huge" / "h0001.obj", 1200, 0.0f);
    WriteGrid(dir / "huge" / "h0002.obj", 2, 0.0f);
    struct Case {
        const char* mode;
        const char* command;
        int signal;
        const char* said;  // the end of the program's last line
    };
    // A cache interrupted while it imports writes no file; one interrupted while it saves names
    // the file it did not write, or, when the save had just ended, the file it wrote whole. Which
    // one a signal meets depends on the machine's speed.
    const char* const kCacheSaid = "(no cache file written|was not written|was written whole)";
    const Case cases[] = {
        {"--quiet", "bake", SIGINT, "cancelled: "},
        {"--quiet", "cache", SIGINT, kCacheSaid},
        {"--verbose=0", "bake", SIGINT, "cancelled: "},
        {"--verbose=0", "cache", SIGINT, kCacheSaid},
        {"--verbose=0", "bake", SIGTERM, "cancelled: "},
        {"--quiet", "cache", SIGTERM, kCacheSaid},
    };
    for (const Case& c : cases) {
        for (double delay : {0.15, 0.3}) {
            SCOPED_TRACE(std::string(c.mode) + " " + c.command + " " + strsignal(c.signal) + " at " +
                         std::to_string(delay));
            fs::remove_all(dir / "out");
            const std::vector<std::string> args =
                c.command == std::string("bake")
                    ? std::vector<std::string>{c.mode, "bake", Q("huge/h0001.obj"), "--frames", "0..1", "--out",
                                               Q("out/f#.ply")}
                    : std::vector<std::string>{c.mode, "cache", Q("huge/h0001.obj"), "-o", Q("out/h.kvc")};
            int code = 0;
            const double seconds = InterruptAfter(Start(args, dir, true), delay, code, c.signal);
            const std::string err = ReadWholeFile(dir / "stderr.txt");
            std::printf("%-11s %s of one big file, %s at %.2f s: ended %.3f s later, exit %d\n", c.mode,
                        c.command, strsignal(c.signal), delay, seconds, code);
            if (code == 0) continue;  // it had ended before the signal came
            EXPECT_EQ(code, 128 + c.signal) << err;
            if (const size_t said = err.rfind("korvane: "); said != std::string::npos) {  // it listened
                EXPECT_TRUE(std::regex_search(err.substr(said), std::regex(c.said))) << err;
            }
            EXPECT_EQ(fs::exists(dir / "out" / "h.kvc"), err.find("was written whole") != std::string::npos) << err;
            EXPECT_EQ(TemporariesOf(dir / "out", "h.kvc"), std::vector<std::string>{});
            if (fs::exists(dir / "out" / "f0.ply")) {  // only a frame whose import had ended
                EXPECT_EQ(ReadWholeFile(dir / "out" / "f0.ply").find("element vertex 0\n"), std::string::npos);
            }
        }
    }
}

// A frame being written when the signal comes is given up, not finished: its temporary file goes,
// nothing appears or is replaced under its name, and the last line says which frames are whole.
TEST_F(Faults, AnInterruptAbandonsTheFrameBeingWritten) {
    WriteGrid(dir / "huge" / "h0001.obj", 1200, 0.0f);  // an OBJ frame of 85 MB
    struct Case {
        const char* mode;
        const char* ext;
        const char* frames;  // of the same mesh
        int signal;
        double delay;  // after frame 0's temporary file appeared
        int times = 1;  // sent at once: timeout(1) signals the program and then its group
    };
    const Case cases[] = {
        {"--quiet", ".obj", "0..1", SIGINT, 0.0},      {"--quiet", ".obj", "0..0", SIGINT, 0.15},
        {"--verbose=0", ".obj", "0..1", SIGTERM, 0.3}, {"--quiet", ".ply", "0..1", SIGINT, 0.0},
        {"--verbose=0", ".ply", "0..0", SIGTERM, 0.0}, {"--quiet", ".ply", "0..1", SIGTERM, 0.0, 2},
    };
    std::map<std::string, std::string> reference;  // a whole frame of each type
    for (const char* ext : {".obj", ".ply"}) {
        const std::string out = Q(std::string("reference/f") + ext);
        ASSERT_EQ(
            RunKorvane("--quiet bake " + P("huge/h0001.obj") + " --frames 0..0 --out '" + out + "'")
                .code,
            0);
        reference[ext] = ReadWholeFile(out);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.ext + " " + c.frames + " " +
                     strsignal(c.signal) + " " + std::to_string(c.delay) + " s into the write");
        fs::remove_all(dir / "out");
        // On one processor, so that the frames are written one after the other.
        const Running run = Start({c.mode, "bake", Q("huge/h0001.obj"), "--frames", c.frames,
                                   "--out", Q(std::string("out/f#") + c.ext)},
                                  dir, true);
        ASSERT_TRUE(WaitForTemporary(dir / "out", std::string("f0") + c.ext));
        int code = 0;
        const double seconds = InterruptAfter(run, c.delay, code, c.signal, c.times);
        const std::string err = ReadWholeFile(dir / "stderr.txt");
        std::printf(
            "%-11s bake %s to %s, %s %.2f s into frame 0's write: ended %.3f s later, exit %d: %s",
            c.mode, c.frames, c.ext, strsignal(c.signal), c.delay, seconds, code,
            err.substr(err.rfind("korvane:") == std::string::npos ? err.size()
                                                                  : err.rfind("korvane:"))
                .c_str());
        if (code == 0) {  // the frames were written before the signal came
            EXPECT_EQ(ReadWholeFile(dir / "out" / (std::string("f0") + c.ext)), reference[c.ext]);
            continue;
        }
        EXPECT_EQ(code, 128 + c.signal) << err;
        ExpectTruthfulCancelledBake(dir / "out", c.ext, reference[c.ext], err);
    }
}

// The exit code of a started run that ends within seconds; none (and the run killed) otherwise.
std::optional<int> WaitAtMost(const Running& run, double seconds) {
    for (const auto until = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < until;
         SleepFor(0.02)) {
        int status = 0;
        if (::waitpid(run.pid, &status, WNOHANG) == run.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::kill(run.pid, SIGKILL);
    run.Wait();
    return std::nullopt;
}

TEST_F(Faults, NamesThatAreNotFilesAreRefusedUnread) {
    // A FIFO blocks whoever opens it to read; a device may never end.
    for (const char* fifo : {"pipe.ms", "pipe.kvc", "pipe.obj", "pipe.kvs", "pipe.ofl", "seq/p0002.obj", "pipe.png"}) {
        fs::create_directories((dir / fifo).parent_path());
        ASSERT_EQ(::mkfifo(Q(fifo).c_str(), 0644), 0) << fifo;
    }
    fs::create_symlink("/dev/zero", dir / "zero.ofl");
    fs::create_symlink("loop.kvs", dir / "loop.kvs");  // a link to itself: no missing file
    for (const char* file : {"seq/p0001.obj", "seq/p0003.obj"}) fs::copy_file(dir / "small/s0001.obj", dir / file);
    PreviousCache("good.kvc");
    std::ofstream(dir / "load.ms") << "loadMaxFile \"" << Q("pipe.kvs") << "\"\n";
    std::ofstream(dir / "cache.ms") << "k = Korvane filename:\"" << Q("small/s0001.obj") << "\"\n"
                                    << "print (k.fn.LoadCache \"" << Q("pipe.kvc") << "\")\n";
    std::ofstream(dir / "tex.obj") << "mtllib tex.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                                      "usemtl t\nf 1/1 2/2 3/3\n";
    std::ofstream(dir / "tex.mtl") << "newmtl t\nKd 1 1 1\nmap_Kd pipe.png\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;  // on stdout or stderr
    };
    const Case cases[] = {
        {{"script", Q("pipe.ms")}, 1, "pipe.ms: not a regular file"},
        {{"script", Q("load.ms")}, 1, "pipe.kvs: not a regular file"},
        {{"assets", Q("pipe.kvs")}, 1, "pipe.kvs: not a regular file"},
        {{"assets", Q("loop.kvs")}, 1, "loop.kvs: Too many levels of symbolic links"},
        {{"kvc", "info", Q("pipe.kvc")}, 1, "pipe.kvc: not a regular file"},
        {{"kvc", "verify", Q("pipe.kvc")}, 1, "pipe.kvc: not a regular file"},
        {{"kvc", "merge", Q("good.kvc"), Q("pipe.kvc"), "-o", Q("merged.kvc")}, 1, "pipe.kvc: cannot read (not a regular file)"},
        {{"ofl", Q("small/s0001.obj"), Q("pipe.obj"), "-o", Q("list.ofl")}, 1, "pipe.obj: not a regular file"},
        {{"info", Q("pipe.ofl")}, 1, "pipe.ofl: not a regular file"},
        {{"info", Q("zero.ofl")}, 1, "zero.ofl: not a regular file"},
        {{"info", Q("seq/p0001.obj"), "--meshes"}, 0, "p0002.obj: not a regular file"},
        {{"script", Q("cache.ms")}, 0, "false"},
        {{"preview", Q("tex.obj"), "--materials", "--frames", "0..0", "--size", "32", "--out", Q("tex.png")}, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const std::optional<int> code = WaitAtMost(Start(args, dir), 10);
        ASSERT_TRUE(code.has_value()) << "still running after 10 s";
        EXPECT_EQ(*code, c.code);
        const std::string said = ReadWholeFile(dir / "stdout.txt") + ReadWholeFile(dir / "stderr.txt");
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
    EXPECT_FALSE(fs::exists(dir / "merged.kvc"));
    EXPECT_FALSE(fs::exists(dir / "list.ofl"));
}

// A small file system of its own that a filler has filled; none when this is not root's to mount.
class FullDisk {
public:
    explicit FullDisk(const fs::path& at) : mountPoint(at) {
        fs::create_directories(at);
        if (::geteuid() != 0) return;
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=512k") != 0) return;
        mounted = true;
    }
    ~FullDisk() {
        if (mounted) ::umount2(mountPoint.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted; }
    void Fill() const {
        std::ofstream filler(mountPoint / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }

private:
    fs::path mountPoint;
    bool mounted = false;
};

TEST_F(Faults, AFullDiskKeepsThePreviousFilesAndSaysSo) {
    PreviousCache("seq.kvc");
    const FullDisk disk(dir / "full");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root (this test runs as uid " << ::geteuid() << ")";
    // The previous files, written while there was room (a cache save wants 200 MiB to spare, so
    // that one is written elsewhere and copied in).
    fs::copy_file(dir / "seq.kvc", dir / "full/seq.kvc");
    std::ofstream(dir / "scene.ms") << "k = Korvane filename:\"" << Q("small/s0001.obj") << "\"\nsaveScene \""
                                    << Q("full/shot.kvs") << "\"\n";
    ASSERT_EQ(RunKorvane("--quiet script " + P("scene.ms")).code, 0);
    const std::string cache = ReadWholeFile(dir / "full/seq.kvc"), scene = ReadWholeFile(dir / "full/shot.kvs");
    std::ofstream(dir / "full/list.ofl") << "s0001.obj\n";
    std::ofstream(dir / "full" / LeftByAnEndedRun("script.kvc")) << std::string(100000, 'x');  // a killed save's
    disk.Fill();

    const CliResult save = RunKorvane("--quiet cache " + P("big/b0001.obj") + " -o " + P("full/seq.kvc"));
    EXPECT_EQ(save.code, 1);
    EXPECT_NE(save.err.find("full/seq.kvc: the cache file could not be written: No space left on device"),
              std::string::npos)
        << save.err;
    // A file far smaller than what is free is refused for the spare a save keeps, and says so.
    EXPECT_NE(save.err.find(" MiB free, and a save keeps 200 MiB spare beside the file's "), std::string::npos)
        << save.err;
    EXPECT_EQ(ReadWholeFile(dir / "full/seq.kvc"), cache);

    std::ofstream(dir / "bigscene.ms") << "for i = 1 to 500 do (k = Korvane filename:\"" << Q("small/s0001.obj")
                                       << "\")\nsaveScene \"" << Q("full/shot.kvs") << "\"\n";
    const CliResult sceneSave = RunKorvane("--quiet script " + P("bigscene.ms"));
    EXPECT_EQ(sceneSave.code, 1);
    EXPECT_NE((sceneSave.out + sceneSave.err).find("No space left on device; the previous scene file is unchanged"),
              std::string::npos)
        << sceneSave.out << sceneSave.err;
    EXPECT_EQ(ReadWholeFile(dir / "full/shot.kvs"), scene);

    const CliResult bake = RunKorvane("--quiet bake " + P("big/b0001.obj") + " --frames 0..2 --out " + P("full/f##.ply"));
    EXPECT_EQ(bake.code, 1);
    EXPECT_NE(bake.err.find("No space left on device"), std::string::npos) << bake.err;

    const CliResult preview =
        RunKorvane("--quiet preview " + P("small/s0001.obj") + " --frames 0..2 --size 64 --out " + P("full/sheet.png"));
    EXPECT_EQ(preview.code, 1);
    EXPECT_NE(preview.err.find("full/sheet.png: cannot write the image (No space left on device)"), std::string::npos)
        << preview.err;
    EXPECT_FALSE(fs::exists(dir / "full/sheet.png"));
    EXPECT_EQ(TemporariesOf(dir / "full", "sheet.png"), std::vector<std::string>{});

    // A script's save that is refused for the space takes a killed save's leftover with it.
    std::ofstream(dir / "save.ms")
        << "k = Korvane filename:\"" << Q("small/s0001.obj") << "\"\nk.fn.CacheMeshes()\n"
        << "print (k.fn.SaveCache \"" << Q("full/script.kvc") << "\")\n";
    const CliResult scriptSave = RunKorvane("--quiet script " + P("save.ms"));
    EXPECT_NE(scriptSave.out.find("false"), std::string::npos) << scriptSave.out << scriptSave.err;
    EXPECT_NE(scriptSave.err.find("not enough space"), std::string::npos) << scriptSave.err;
    EXPECT_FALSE(fs::exists(dir / "full/script.kvc"));
    // A script's own file stream says at its close that the bytes did not fit (the saves above
    // took their leftovers away, so the disk is filled again).
    disk.Fill();
    std::ofstream(dir / "stream.ms") << "f = createFile \"" << Q("full/notes.txt") << "\"\nformat \"%\\n\" 42 to:f\nclose f\n";
    const CliResult stream = RunKorvane("--quiet script " + P("stream.ms"));
    EXPECT_EQ(stream.code, 1);
    EXPECT_NE((stream.out + stream.err).find("full/notes.txt (No space left on device)"), std::string::npos)
        << stream.out << stream.err;
    // A merge's mapped writer says why it stopped, not errno's "Success".
    ASSERT_EQ(RunKorvane("--quiet cache " + P("small/s0001.obj") + " -o " + P("part.kvc")).code, 0);
    disk.Fill();
    const CliResult merge = RunKorvane("--quiet kvc merge " + P("part.kvc") + " " + P("part.kvc") + " -o " + P("full/merged.kvc"));
    EXPECT_EQ(merge.code, 1);
    EXPECT_NE(merge.err.find("full/merged.kvc: "), std::string::npos) << merge.err;
    EXPECT_NE(merge.err.find("not enough space on the disk"), std::string::npos) << merge.err;
    EXPECT_FALSE(fs::exists(dir / "full/merged.kvc"));
    // A list replaced on a full disk stays the previous one.
    disk.Fill();
    const CliResult list = RunKorvane("--quiet ofl " + P("small/s0001.obj") + " " + P("small/s0002.obj") + " " +
                                      P("small/s0003.obj") + " -o " + P("full/list.ofl"));
    EXPECT_EQ(list.code, 1);
    EXPECT_NE(list.err.find("full/list.ofl: No space left on device"), std::string::npos) << list.err;
    EXPECT_EQ(ReadWholeFile(dir / "full/list.ofl"), "s0001.obj\n");
    for (const char* final : {"seq.kvc", "shot.kvs", "script.kvc", "merged.kvc", "list.ofl"})
        EXPECT_EQ(TemporariesOf(dir / "full", final), std::vector<std::string>{}) << final;
}

// Few file descriptors (ulimit -n): every command ends with exit 0, or with exit 1 and a line that
// names the file and the system's cause, never a catch-all text nor a failure said as success.
TEST_F(Faults, FewFileDescriptorsAreNamedAsTheCause) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
    if (RunKorvane("--help", "exec prlimit --nofile=64:64").code != 0) GTEST_SKIP() << "no prlimit";
    PreviousCache("whole.kvc");
    ASSERT_EQ(
        RunKorvane("--quiet cache " + P("small/s0001.obj") + " --files 0..0 -o " + P("p0.kvc"))
            .code,
        0);
    ASSERT_EQ(
        RunKorvane("--quiet cache " + P("small/s0001.obj") + " --files 1..2 -o " + P("p1.kvc"))
            .code,
        0);
    std::ofstream(dir / "save.ms") << "k = Korvane filename:\"" << Q("small/s0001.obj") << "\"\n"
                                   << "saveMaxFile \"" << Q("out/shot.kvs") << "\"\n";
    const std::string seq = P("small/s0001.obj");
    const std::vector<std::string> commands = {
        "info " + seq,
        "map " + seq + " --frames 0..2",
        "bake " + seq + " --frames 0..2 --out " + P("out/f#.obj"),
        "bake " + seq + " --frames 0..2 --cache --out " + P("out/c#.ply"),
        "cache " + seq + " -o " + P("out/seq.kvc"),
        "kvc info " + P("whole.kvc"),
        "kvc verify " + P("whole.kvc"),
        "kvc merge " + P("p0.kvc") + " " + P("p1.kvc") + " -o " + P("out/merged.kvc"),
        "preview " + seq + " --frames 0..1 --size 32 --out " + P("out/sheet.png"),
        "ofl " + P("small/s0001.obj") + " " + P("small/s0002.obj") + " -o " + P("out/list.ofl"),
        "watch " + seq + " --seconds 0.2",
        "script " + P("save.ms"),
    };
    fs::create_directories(dir / "out");
    for (const int limit : {6, 8, 10, 12}) {
        for (const std::string& command : commands) {
            SCOPED_TRACE("ulimit -n " + std::to_string(limit) + ": " + command);
            // prlimit sets the limit after the shell's redirections, which need descriptors of
            // their own.
            const CliResult r =
                RunKorvane("--quiet " + command, "exec prlimit --nofile=" + std::to_string(limit) +
                                                     ":" + std::to_string(limit));
            const std::string said = r.out + r.err;
            std::string lower = said;
            for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            const size_t cause = lower.find("too many open files");
            EXPECT_TRUE(r.code == 0 || r.code == 1) << "exit " << r.code << ": " << said;
            if (r.code == 0) {
                EXPECT_EQ(cause, std::string::npos) << "a failure said as success: " << said;
                continue;
            }
            ASSERT_NE(cause, std::string::npos) << said;
            // The line of the cause names a file before it.
            const size_t start =
                lower.rfind('\n', cause) == std::string::npos ? 0 : lower.rfind('\n', cause) + 1;
            EXPECT_NE(lower.substr(start, cause - start).find_first_of("/."), std::string::npos)
                << said;
            EXPECT_EQ(said.find("A device attached"), std::string::npos) << said;
            EXPECT_EQ(said.find("for the plug-in's reason"), std::string::npos) << said;
        }
    }
    for (const char* final :
         {"seq.kvc", "merged.kvc", "sheet.png", "list.ofl", "shot.kvs", "f0.obj", "c0.ply"})
        EXPECT_EQ(TemporariesOf(dir / "out", final), std::vector<std::string>{}) << final;
}

// A file-size limit (ulimit -f) fails a write as a full disk does: the writer says so, the
// previous file stays, nothing half-written is left; the limit's signal never kills the program.
TEST_F(Faults, AFileSizeLimitIsSaidAndKeepsThePreviousFiles) {
    if (RunKorvane("--help", "exec prlimit --fsize=4096").code != 0) GTEST_SKIP() << "no prlimit";
    const std::string previous = PreviousCache("out/seq.kvc");
    ASSERT_EQ(RunKorvane("--quiet cache " + P("big/b0001.obj") + " --files 0..3 -o " + P("p0.kvc")).code, 0);
    ASSERT_EQ(RunKorvane("--quiet cache " + P("big/b0001.obj") + " --files 4..7 -o " + P("p1.kvc")).code, 0);
    std::ofstream(dir / "out" / "f0.ply") << "a previous frame";
    const std::string seq = P("big/b0001.obj");
    struct Case {
        std::string command, output, says;
    };
    const Case cases[] = {
        {"bake " + seq + " --frames 0..0 --out " + P("out/f#.obj"), "f0.obj", "f0.obj: write failed (File too large)"},
        {"bake " + seq + " --frames 0..0 --out " + P("out/f#.ply"), "f0.ply", "f0.ply: write failed (File too large)"},
        {"cache " + seq + " -o " + P("out/seq.kvc"), "seq.kvc", "seq.kvc: the cache file could not be written: File too large"},
        {"kvc merge " + P("p0.kvc") + " " + P("p1.kvc") + " -o " + P("out/merged.kvc"), "merged.kvc",
         "merged.kvc: write failed (The file size exceeds the limit allowed"},
        {"preview " + seq + " --frames 0..0 --size 2048 --out " + P("out/sheet.png"), "sheet.png",
         "sheet.png: cannot write the image (File too large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string before = ReadWholeFile(dir / "out" / c.output);
        const CliResult r = RunKorvane("--quiet " + c.command, "exec prlimit --fsize=4096");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(ReadWholeFile(dir / "out" / c.output), before);
        EXPECT_EQ(TemporariesOf(dir / "out", c.output), std::vector<std::string>{});
    }
    EXPECT_EQ(ReadWholeFile(dir / "out" / "seq.kvc"), previous);
}

}  // namespace
