// What a render farm relies on: chunks of frames that add up to one run, frames that are whole
// or absent whatever moment a task is killed at, and caches made in parts that merge into one.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/JobMemoryLimits.h"
#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TempNames.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so callers check the exit code of the run
// that writes it first.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Matches names such as ".f0005.ply.tmp". The length test comes first because size() - 4 would
// wrap round on a shorter name and make compare throw; it also asks for at least one character
// between the dot and ".tmp".
bool IsTemporary(const std::string& name) {
    return name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// Every file of a folder with its bytes, temporary ones included.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // A missing folder gives an empty map, so two missing folders compare equal; a test must make
    // sure that its reference is not empty.
    if (!fs::exists(folder)) return files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = ReadBytes(e.path());
    return files;
}

// A quad whose x coordinates are shifted by k: frames of equal topology.
void WriteQuad(const fs::path& path, float k) {
    std::ofstream f(path);
    f << "v " << k << " 0 0\nv " << k + 1 << " 0 0\nv " << k + 1 << " 1 0\nv " << k << " 1 0\n"
      << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";
}

// n × n quads with a normal per vertex, lifted by k: frames large enough to be caught mid-write.
void WriteGrid(const fs::path& path, int n, float k) {
    // The whole text is built in memory first. With n = 200 it holds 201 × 201 = 40401 vertices,
    // as many normals, and 40000 quads.
    std::string text;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            text += "v " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(k * (x % 7)) + "\n";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) text += "vn 0 " + std::to_string(0.001f * x) + " 1\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // OBJ indices start at 1 and a row holds n + 1 vertices. For n = 200 the first quad is
            // a = 1, b = 2, c = 203, d = 202, which goes round the quad; normals share the vertex
            // indices because both are written in the same order.
            const int a = y * (n + 1) + x + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
            const std::string A = std::to_string(a), B = std::to_string(b), C = std::to_string(c),
                              D = std::to_string(d);
            text += "f " + A + "//" + A + " " + B + "//" + B + " " + C + "//" + C + " " + D + "//" +
                    D + "\n";
        }
    std::ofstream(path) << text;
}

// A binary PLY grid of (w + 1) × (h + 1) vertices and 2 w h triangles, as scanners and
// simulation exporters write big frames.
void WritePlyGrid(const fs::path& path, int w, int h) {
    std::ofstream f(path, std::ios::binary);
    f << "ply\nformat binary_little_endian 1.0\nelement vertex " << (w + 1) * (h + 1)
      << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << 2 * w * h
      << "\nproperty list uchar int vertex_indices\nend_header\n";
    std::vector<float> row(3 * size_t(w + 1));
    for (int y = 0; y <= h; ++y) {
        for (int x = 0; x <= w; ++x)
            row[3 * x] = float(x), row[3 * x + 1] = float(y), row[3 * x + 2] = 0;
        f.write(reinterpret_cast<const char*>(row.data()),
                std::streamsize(row.size() * sizeof(float)));
    }
    std::string faces;
    for (int y = 0; y < h; ++y) {
        faces.clear();
        for (int x = 0; x < w; ++x) {
            const int32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 2, d = a + w + 1;
            const int32_t tris[2][3] = {{a, b, c}, {a, c, d}};
            for (const auto& tri : tris) {
                faces += char(3);
                faces.append(reinterpret_cast<const char*>(tri), sizeof tri);
            }
        }
        f.write(faces.data(), std::streamsize(faces.size()));
    }
}

// A memory cgroup of its own with a limit, made at the top of the hierarchy (cgroup v2 where it
// offers the memory controller, v1 otherwise) and removed at the end; skip() says why none could
// be made.
class MemoryCgroup {
public:
    explicit MemoryCgroup(uint64_t limit) {
        if (::geteuid() != 0) {
            skip = "a memory cgroup needs root";
            return;
        }
        const std::string mounts = platform::ReadKernelFile("/proc/self/mountinfo").value_or("");
        std::string v1;
        std::istringstream lines(mounts);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
            const auto dash = std::find(w.begin(), w.end(), "-");
            if (w.size() < 5 || w[3] != "/" || dash == w.end() || dash + 2 >= w.end()) continue;
            if (dash[1] == "cgroup2" && platform::ReadKernelFile(w[4] + "/cgroup.controllers")
                                                .value_or("")
                                                .find("memory") != std::string::npos)
                top = w[4], v2 = true;
            if (dash[1] == "cgroup" && dash + 3 < w.end() &&
                ("," + dash[3] + ",").find(",memory,") != std::string::npos)
                v1 = w[4];
        }
        if (top.empty()) top = v1;
        if (top.empty()) {
            skip = "this machine gives no memory cgroup controller (cgroup v2 or v1)";
            return;
        }
        if (v2) std::ofstream(top + "/cgroup.subtree_control") << "+memory";
        folder = top + "/korvane-test-" + std::to_string(::getpid());
        std::error_code ec;
        if (!fs::create_directory(folder, ec)) {
            skip = "cannot make a cgroup in " + top + ": " + ec.message();
            folder.clear();
            return;
        }
        Set(v2 ? "memory.max" : "memory.limit_in_bytes", limit);
        // Swap would let the job run past the limit instead of being killed: none.
        if (v2 && fs::exists(folder + "/memory.swap.max")) Set("memory.swap.max", 0);
        if (!v2 && fs::exists(folder + "/memory.memsw.limit_in_bytes"))
            Set("memory.memsw.limit_in_bytes", limit);
        if (!fs::exists(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes")))
            skip = "the cgroup in " + top + " has no memory limit file";
    }
    ~MemoryCgroup() {
        for (int i = 0; !folder.empty() && ::rmdir(folder.c_str()) != 0 && i < 100; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // its last process leaving
    }
    // Shell words that run the next command in the cgroup.
    std::string Launcher() const { return "echo $$ >'" + folder + "/cgroup.procs' && exec"; }
    // The kernel's count of processes it killed here for want of memory.
    uint64_t OomKills() const {
        const std::string events =
            platform::ReadKernelFile(folder + (v2 ? "/memory.events" : "/memory.oom_control"))
                .value_or("");
        return platform::KernelFileField(events, "oom_kill ").value_or(0);
    }
    std::string Name() const { return folder.substr(top.size()); }

    std::string skip;
    bool v2 = false;

private:
    void Set(const std::string& file, uint64_t value) {
        std::ofstream(folder + "/" + file) << value;
    }
    std::string top, folder;
};

// The first count processors this process may run on, as taskset takes them ("0,1,2,3").
std::string FirstProcessors(int count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; ++cpu)
        if (CPU_ISSET(cpu, &set)) list += (list.empty() ? "" : ",") + std::to_string(cpu), --count;
    return list;
}

class FarmCli : public ::testing::Test {
protected:
    static std::string Q(const fs::path& path) { return ShellWord(path); }
    static fs::path Example(const std::string& name = "wave0001.obj") {
        return fs::path(KORVANE_EXAMPLE_DIR) / name;
    }
    ScratchFolder scratch;
    fs::path dir = scratch.Path();
};

// Chunks in any order, over every playback type, write the bytes one run over the whole range
// writes.
TEST_F(FarmCli, ChunksWriteTheFramesOfOneRun) {
    struct Case {
        std::string name, options, input, whole;
        std::vector<std::string> chunks;
        std::string ext;
    };
    // Both ends of a range count: 15 + 11 + 10 frames make the 36 of -6..29, with no gap and no
    // overlap.
    const std::vector<std::string> chunks = {"15..29", "-6..4", "5..14"};
    // The stepped case splits the 21 frames of 0..60:3 into 11 from 30 and 10 up to 27. A chunk
    // has to start on a multiple of 3, or it would write frames that the whole run does not have.
    const std::vector<Case> cases = {
        {"original range", "", "wave0001.obj", "-6..29", chunks, "ply"},
        {"half rate, blended", "--rate 0.5 --blend", "wave0001.obj", "-6..29", chunks, "obj"},
        {"backwards, ping-pong", "--rate -0.7 --blend --out-of-range pingpong", "wave0001.obj",
         "-6..29", chunks, "ply"},
        {"custom start, hold",
         "--type custom-start --start 5 --rate 0.3 --blend --out-of-range hold", "wave0001.obj",
         "-6..29", chunks, "obj"},
        {"custom range, blank", "--type custom-range --start 3 --end 9 --out-of-range blank",
         "wave0001.obj", "-6..29", chunks, "ply"},
        {"graph", "--type graph --graph 0:0,15:47,29:2 --blend", "wave0001.obj", "-6..29", chunks,
         "obj"},
        {"loop, cached first", "--rate 2.5 --blend --out-of-range loop --cache", "wave0001.obj",
         "-6..29", chunks, "ply"},
        {"object file list", "--rate 0.5 --blend", "wave.ofl", "-6..29", chunks, "obj"},
        {"stepped",
         "--rate 0.25 --blend",
         "wave0001.obj",
         "0..60:3",
         {"30..60:3", "0..27:3"},
         "ply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path one = dir / "one", parts = dir / "parts";
        // The cases reuse the same frame names, so a frame left from the case before could hide
        // one that is missing now.
        fs::remove_all(one);
        fs::remove_all(parts);
        const std::string base =
            "--quiet bake " + Q(Example(c.input)) + " " + c.options + " --frames ";
        ASSERT_EQ(RunKorvane(base + c.whole + " --out " + Q(one / ("f####." + c.ext))).code, 0);
        for (const std::string& chunk : c.chunks) {
            const CliResult r =
                RunKorvane(base + chunk + " --out " + Q(parts / ("f####." + c.ext)));
            ASSERT_EQ(r.code, 0) << r.err;
        }
        const auto expected = FolderBytes(one);
        // Without this, a run that wrote nothing would pass the comparison below.
        EXPECT_FALSE(expected.empty());
        // Names and bytes are both compared, and a leftover temporary file in either folder also
        // makes the maps differ.
        EXPECT_TRUE(expected == FolderBytes(parts));
    }
}

// A frame cut short where another tool wrote it in place, a foreign file and a temporary file a
// killed run left are all rewritten; whole frames are kept.
TEST_F(FarmCli, SkipExistingRewritesWhatIsNotAWholeFrame) {
    for (const std::string ext : {"ply", "obj"}) {
        SCOPED_TRACE(ext);
        const fs::path one = dir / ("one_" + ext), resume = dir / ("resume_" + ext);
        const std::string bake =
            "--quiet bake " + Q(Example()) + " --rate 0.5 --blend --frames 0..9 --out ";
        ASSERT_EQ(RunKorvane(bake + Q(one / ("f####." + ext))).code, 0);
        fs::copy(one, resume);
        fs::resize_file(resume / ("f0002." + ext), fs::file_size(resume / ("f0002." + ext)) / 2);
        std::ofstream(resume / ("f0003." + ext))
            << (ext == "obj" ? "# another tool\nv 0 0 0\n" : "ply\nformat ascii 1.0\nend_header\n");
        fs::remove(resume / ("f0004." + ext));
        std::ofstream(resume / LeftByAnEndedRun("f0005." + ext)) << "left by a killed run";
        const CliResult r =
            RunKorvane(bake + Q(resume / ("f####." + ext)) + " --skip-existing --format json");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("\"written\": 3, \"skipped\": 7, \"failed\": 0"), std::string::npos)
            << r.out;
        EXPECT_TRUE(FolderBytes(one) == FolderBytes(resume));
    }
}

// kill -9 at several moments of a bake of large frames and of a merge of large parts: what stays
// under a final name is the one-run output; a temporary file may stay beside it, and the next run
// leaves exactly the one-run output.
TEST_F(FarmCli, KilledRunsLeaveOnlyWholeFiles) {
    const fs::path seq = dir / "seq";
    fs::create_directories(seq);
    for (int i = 1; i <= 3; ++i)
        WriteGrid(seq / ("g000" + std::to_string(i) + ".obj"), 200, float(i));
    const std::string first = (seq / "g0001.obj").string();
    const std::vector<std::string> bakeArgs = {"--quiet", "bake",    first,      "--rate", "0.5",
                                               "--blend", "--cache", "--frames", "0..5"};
    const fs::path ref = dir / "ref";
    for (const std::string ext : {"ply", "obj"}) {
        const std::string args =
            "--quiet bake " + Q(first) + " --rate 0.5 --blend --cache --frames 0..5 --out ";
        ASSERT_EQ(RunKorvane(args + Q(ref / ("bake_" + ext) / ("f####." + ext))).code, 0);
    }
    fs::create_directories(ref / "merge");
    ASSERT_EQ(RunKorvane("--quiet cache " + Q(first) + " -o " + Q(ref / "merge" / "all.kvc")).code,
              0);
    ASSERT_EQ(
        RunKorvane("--quiet cache " + Q(first) + " --files 0..1 -o " + Q(dir / "p1.kvc")).code, 0);
    ASSERT_EQ(
        RunKorvane("--quiet cache " + Q(first) + " --files 2..2 -o " + Q(dir / "p2.kvc")).code, 0);
    const uintmax_t frameSize = fs::file_size(ref / "bake_obj" / "f0000.obj");

    using Moment = std::function<bool(const std::map<std::string, uintmax_t>&)>;
    const Moment tempAppears = [](const auto& files) {
        for (const auto& [name, size] : files)
            if (IsTemporary(name)) return true;
        return false;
    };
    const Moment tempHalfWritten = [frameSize](const auto& files) {
        for (const auto& [name, size] : files)
            if (IsTemporary(name) && size >= frameSize / 4) return true;
        return false;
    };
    auto finals = [](size_t n) {
        return Moment([n](const auto& files) {
            size_t count = 0;
            for (const auto& [name, size] : files) count += IsTemporary(name) ? 0 : 1;
            return count >= n;
        });
    };
    struct Case {
        std::string name, kind;  // kind: bake_obj, bake_ply or merge, the reference folder
        Moment when;
    };
    const std::vector<Case> cases = {
        {"bake PLY: a temporary frame appears", "bake_ply", tempAppears},
        {"bake PLY: the first frame is whole", "bake_ply", finals(1)},
        {"bake PLY: half the frames are whole", "bake_ply", finals(3)},
        {"bake OBJ: a temporary frame appears", "bake_obj", tempAppears},
        {"bake OBJ: a temporary frame holds a quarter of a frame", "bake_obj", tempHalfWritten},
        {"bake OBJ: the first frame is whole", "bake_obj", finals(1)},
        {"bake OBJ: half the frames are whole", "bake_obj", finals(3)},
        {"merge: the temporary file appears", "merge", tempAppears},
        {"merge: the temporary file holds a quarter of a frame", "merge", tempHalfWritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        std::vector<std::string> args;
        if (c.kind == "merge") {
            args = {"--quiet",
                    "kvc",
                    "merge",
                    (dir / "p2.kvc").string(),
                    (dir / "p1.kvc").string(),
                    "-o",
                    (out / "all.kvc").string()};
        } else {
            args = bakeArgs;
            args.insert(args.end(), {"--out", (out / ("f####." + c.kind.substr(5))).string()});
        }
        const pid_t pid = StartKorvane(args);
        ASSERT_GT(pid, 0);
        for (bool ended = false; !ended;) {
            std::map<std::string, uintmax_t> files;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(out, ec))
                files[e.path().filename().string()] = e.file_size(ec);
            if (c.when(files)) {
                KillKorvane(pid);
                break;
            }
            ended = KorvaneEnded(pid);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto expected = FolderBytes(ref / c.kind);
        for (const auto& [name, bytes] : FolderBytes(out)) {
            if (IsTemporary(name))
                EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const auto& e) {
                    return platform::IsAtomicTempName(name, e.first) ||
                           platform::IsAtomicTempName(name, e.first + ".probe");
                })) << name;
            else
                EXPECT_TRUE(expected.count(name) && expected.at(name) == bytes)
                    << name << " is not the one-run file";
        }
        // The next run: a resumed bake, or the merge again.
        if (c.kind != "merge") args.push_back("--skip-existing");
        std::string resume;
        for (const std::string& a : args) resume += Q(a) + " ";
        const CliResult r = RunKorvane(resume);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(expected == FolderBytes(out));
    }
}

// The three quads start at x = 0, 10 and 20, so their records differ and one in the wrong place
// would change the merged bytes.
TEST_F(FarmCli, CachePartsMergeIntoTheOneRunCache) {
    for (int i = 1; i <= 3; ++i)
        WriteQuad(dir / ("q000" + std::to_string(i) + ".obj"), float(i - 1) * 10);
    const std::string seq = Q(dir / "q0001.obj");
    // An empty files text caches the whole sequence. The result is returned unchecked because the
    // last cases below expect a failure.
    auto cache = [&](const std::string& files, const std::string& out) {
        return RunKorvane("--quiet cache " + seq + (files.empty() ? "" : " --files " + files) +
                          " -o " + Q(dir / out));
    };
    ASSERT_EQ(cache("", "all.kvc").code, 0);
    ASSERT_EQ(cache("0..0", "a.kvc").code, 0);
    ASSERT_EQ(cache("1..2", "b.kvc").code, 0);
    ASSERT_EQ(cache("0..1", "c.kvc").code, 0);
    const std::string all = ReadBytes(dir / "all.kvc");

    // The third and fourth lists overlap: c and b both hold position 1, and a and c both hold
    // position 0. Equal records must count once, which keeps the total at three.
    for (const std::string parts :
         {"b.kvc a.kvc", "a.kvc b.kvc", "c.kvc b.kvc", "a.kvc c.kvc b.kvc"}) {
        SCOPED_TRACE(parts);
        std::string quoted;
        for (size_t pos = 0; pos < parts.size();) {
            // For "b.kvc a.kvc" the first space is at 5 and the next search starts at 6. No space
            // follows, so min turns npos into the length 11, and pos = 12 ends the loop.
            const size_t space = std::min(parts.find(' ', pos), parts.size());
            quoted += Q(dir / parts.substr(pos, space - pos)) + " ";
            pos = space + 1;
        }
        const CliResult r =
            RunKorvane("--quiet kvc merge " + quoted + "-o " + Q(dir / "merged.kvc"));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("3 records of 3 entries"), std::string::npos) << r.out;
        // Byte equality shows that neither the order of the parts nor their overlap leaves a trace
        // in the merged file.
        EXPECT_TRUE(ReadBytes(dir / "merged.kvc") == all);
    }
    EXPECT_EQ(RunKorvane("--quiet kvc verify " + Q(dir / "merged.kvc")).code, 0);
    const CliResult info = RunKorvane("--quiet kvc info " + Q(dir / "b.kvc") + " --format csv");
    ASSERT_EQ(info.code, 0) << info.err;
    // The line break ties the search to the start of a row. A part keeps the positions of the full
    // sequence instead of counting from 0, so q0003.obj is still at 2.
    EXPECT_EQ(info.out.find("\n0,"), std::string::npos) << info.out;  // positions 1 and 2 alone
    EXPECT_NE(info.out.find("\n2,q0003.obj"), std::string::npos) << info.out;

    struct Usage {
        std::string files, inErr;
    };
    // Three files end at position 2, so 2..3 is well formed but goes too far, while a step and a
    // negative start are refused for their form.
    for (const Usage& u : std::vector<Usage>{{"2..3", "past the last position"},
                                             {"0..2:2", "--files wants"},
                                             {"-1..1", "--files wants"}}) {
        const CliResult r = cache(u.files, "bad.kvc");
        // Wrong usage exits with 2, unlike a merge that fails on its parts, which exits with 1.
        EXPECT_EQ(r.code, 2) << u.files;
        EXPECT_NE(r.err.find(u.inErr), std::string::npos) << r.err;
    }
}

TEST_F(FarmCli, MergeRefusesPartsThatDoNotFit) {
    for (int i = 1; i <= 3; ++i)
        WriteQuad(dir / ("q000" + std::to_string(i) + ".obj"), float(i - 1) * 10);
    fs::create_directories(dir / "other");
    for (int i = 1; i <= 3; ++i)
        fs::copy(dir / ("q000" + std::to_string(i) + ".obj"), dir / "other");
    auto cache = [&](const fs::path& seq, const std::string& files, const std::string& out) {
        ASSERT_EQ(
            RunKorvane("--quiet cache " + Q(seq) + " --files " + files + " -o " + Q(dir / out))
                .code,
            0);
    };
    cache(dir / "q0001.obj", "0..1", "a.kvc");
    cache(dir / "other" / "q0001.obj", "2..2", "elsewhere.kvc");
    WriteQuad(dir / "q0002.obj", 99);  // re-exported between two tasks
    cache(dir / "q0001.obj", "1..2", "changed.kvc");
    const std::string a = ReadBytes(dir / "a.kvc");
    std::ofstream(dir / "cut.kvc", std::ios::binary) << a.substr(0, a.size() * 2 / 3);
    // The end markers and the end of the last record gone: its header counts a record it lacks.
    std::ofstream(dir / "short.kvc", std::ios::binary) << a.substr(0, a.size() - 8 - 40);
    std::ofstream(dir / "model.xyz") << "nothing\n";

    struct Case {
        std::string name, second, inErr;
    };
    const std::vector<Case> cases = {
        {"another sequence", "elsewhere.kvc", "describe different sequences"},
        {"an overlap that differs", "changed.kvc", "different records for index 1"},
        {"a damaged part", "cut.kvc", "cut.kvc: damaged"},
        {"a part shorter than its header claims", "short.kvc", "short.kvc: damaged: record 1 (index 1)"},
        {"not a cache file", "model.xyz", "damaged: not a cache file"},
        {"a missing part", "none.kvc", "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = RunKorvane("--quiet kvc merge " + Q(dir / "a.kvc") + " " +
                                       Q(dir / c.second) + " -o " + Q(dir / "all.kvc"));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "all.kvc"));
        EXPECT_FALSE(fs::exists(dir / ".all.kvc.tmp"));
    }
}

// A farm job under a memory limit: caching a sequence larger than the limit stops under the
// free-memory rule, which sees the job's limit, instead of running on until the kernel kills it.
TEST_F(FarmCli, CachingUnderAJobMemoryLimitStopsByTheRule) {
    // The rule's default keeps 3 GB free: with a 4 GB limit the job caches about 1 GB.
    constexpr uint64_t kLimit = 4ull << 30;
    MemoryCgroup cgroup(kLimit);
    if (!cgroup.skip.empty()) GTEST_SKIP() << cgroup.skip;
    // 44 frames of 2 M vertices and 4 M triangles, 104 MB each in memory: 4.6 GB, past the limit.
    constexpr int kFrames = 44, kW = 1000, kH = 2000;
    const uint64_t meshBytes = 12ull * (kW + 1) * (kH + 1) + 20ull * 2 * kW * kH;
    ASSERT_GT(kFrames * meshBytes, kLimit);
    WritePlyGrid(dir / "grid.ply", kW, kH);
    for (int i = 1; i <= kFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "s%04d.ply", i);
        fs::create_symlink(dir / "grid.ply", dir / name);
    }
    // A job's few processors: a worker past the rule's check still brings its import in.
    const std::string launch = cgroup.Launcher() + " taskset -c " + FirstProcessors(4);

    const CliResult plugins = RunKorvane("plugins", launch);
    ASSERT_EQ(plugins.code, 0) << plugins.err;
    EXPECT_NE(plugins.out.find(std::string(cgroup.v2 ? "cgroup v2 memory.max of "
                                                     : "cgroup v1 memory.limit_in_bytes of ") +
                               cgroup.Name()),
              std::string::npos)
        << plugins.out;

    const CliResult r =
        RunKorvane("--quiet cache " + Q(dir / "s0001.ply") + " -o " + Q(dir / "all.kvc"), launch);
    EXPECT_NE(r.code, -1) << "killed: " << r.err;
    EXPECT_EQ(cgroup.OomKills(), 0u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("cached (\\d+) of 44 files")))
        << r.out << r.err;
    const int cached = std::stoi(m[1]);
    EXPECT_GT(cached, 0) << r.out;
    EXPECT_LT(cached, kFrames) << r.out;
    EXPECT_EQ(r.code, 3) << r.err;  // a part-way cache is no success
    // What the rule let in, and the imports of the other workers that were under way.
    EXPECT_LE(cached * meshBytes, kLimit - (3ull << 30) + 3 * meshBytes) << r.out;
}

}  // namespace
