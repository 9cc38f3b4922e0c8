// A file rewritten in place while bake, cache and preview read it: a run either read one whole
// state of it (and its output is the output of the file at rest) or fails with exit 1 and a line
// that names the file; never exit 0 with part of a mesh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Compares runs made during constant rewriting with the same runs made at rest. Grid builds one
// large OBJ text that serves as both frames of a sequence, and each command first runs undisturbed
// to record its output. A Rewriter thread then keeps emptying and refilling the second frame while
// the commands repeat. As it puts back the same bytes, the output at rest is the only right answer
// for a run that exits 0.
std::string Grid(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) text += "v " + std::to_string(i) + " " + std::to_string(j) + " 0\n";
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            // OBJ counts vertices from 1, hence the + 1: with n = 700 the first cell gives a = 1
            // and the triangle 1 2 702.
            const int a = i * n + j + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 1) + "\n";
        }
    return text;
}

// Rewrites the file in place, a megabyte at a time, as an exporter saving over it does, until it goes.
class Rewriter {
public:
    Rewriter(fs::path path, std::string bytes) : path(std::move(path)), bytes(std::move(bytes)) {
        // Started in the body, once every member is initialised, since the thread reads path,
        // bytes and stop at once.
        thread = std::thread([this] {
            while (!stop) {
                // Opening with r+b keeps the same file and its content; the truncation below is
                // what empties it, so a reader can meet any length from zero up.
                FILE* f = std::fopen(this->path.c_str(), "r+b");
                if (!f) continue;
                ::ftruncate(fileno(f), 0);
                // Checking stop at each step lets the destructor join without waiting for a full
                // pass, which may leave the file cut short.
                for (size_t at = 0; at < this->bytes.size() && !stop; at += kStep) {
                    std::fwrite(this->bytes.data() + at, 1, std::min(kStep, this->bytes.size() - at), f);
                    std::fflush(f);
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
                std::fclose(f);
            }
        });
    }
    ~Rewriter() {
        stop = true;
        thread.join();
    }

private:
    static constexpr size_t kStep = 1 << 20;
    fs::path path;
    std::string bytes;
    std::atomic<bool> stop{false};
    std::thread thread;
};

TEST(ChangedWhileRead, ARunReadsOneWholeStateOrFailsNamingTheFile) {
    ScratchFolder scratch;
    const fs::path dir = scratch.Path();
    const std::string grid = Grid(700);
    std::ofstream(dir / "s0001.obj") << grid;
    std::ofstream(dir / "s0002.obj") << grid;
    const std::string first = (dir / "s0001.obj").string();
    struct Command {
        const char* name;
        std::vector<std::string> args;
        fs::path out;
    };
    const std::vector<Command> commands = {
        {"bake", {"--quiet", "bake", first, "--frames", "0..1", "--out", (dir / "f#.ply").string()}, dir / "f1.ply"},
        {"cache", {"--quiet", "cache", first, "-o", (dir / "c.kvc").string()}, dir / "c.kvc"},
        {"preview", {"--quiet", "preview", first, "--frames", "0..1", "--size", "64", "--out", (dir / "p.png").string()},
         dir / "p.png"},
    };
    std::vector<std::string> atRest;
    for (const Command& c : commands) {
        ASSERT_EQ(RunKorvaneIn(dir.string(), c.args).code, 0) << c.name;
        atRest.push_back(ReadWholeFile(c.out));
    }
    int failed = 0, whole = 0;
    {
        // Starts only after the outputs at rest are recorded, and is joined at the end of this
        // block, before the scratch folder goes.
        const Rewriter rewriter(dir / "s0002.obj", grid);
        for (int attempt = 0; attempt < 4; ++attempt)
            for (size_t i = 0; i < commands.size(); ++i) {
                SCOPED_TRACE(std::string(commands[i].name) + " try " + std::to_string(attempt));
                // Without this, an exit 0 that wrote nothing would pass on the previous run's
                // output.
                fs::remove(commands[i].out);
                const CliResult r = RunKorvaneIn(dir.string(), commands[i].args);
                if (r.code == 0) {
                    ++whole;
                    EXPECT_EQ(ReadWholeFile(commands[i].out), atRest[i]) << "exit 0 with another output";
                } else {
                    ++failed;
                    EXPECT_EQ(r.code, 1) << r.err;
                    EXPECT_NE(r.err.find("s0002.obj: "), std::string::npos) << r.err;
                }
            }
    }
    // The split of the 12 runs depends on timing, so it is printed and not asserted.
    std::printf("while the file was rewritten: %d runs read it whole, %d failed naming it\n", whole, failed);
}

}  // namespace
