// Reload latency of `korvane watch`: from a writer's close of the linked file to the reload line
// on the program's output, against the import of that file alone. What the watcher adds (the
// report, the hand-over to the main thread, the reaction) must stay under 100 ms.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ObjSequence.h"
#include "bench/TargetReport.h"
#include "host/Mesh.h"
#include "importers/obj/ObjImporter.h"
#include "platform/SystemInfo.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kGrid = 300;  // 90 000 vertices, 178 802 faces: a heavy frame
constexpr int kSaves = 15;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A save as cp makes it: truncate, write in 64 KiB pieces, close. Returns the time of the close.
Clock::time_point CopyOver(const fs::path& file, const std::string& text) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t at = 0; at < text.size(); at += 65536)
        if (write(fd, text.data() + at, std::min<size_t>(65536, text.size() - at)) < 0) break;
    close(fd);
    return Clock::now();
}

// The program's output, line by line.
class LineReader {
public:
    explicit LineReader(int fd) : fd(fd) {}
    bool Next(std::string& line) {
        for (;;) {
            const size_t end = pending.find('\n');
            if (end != std::string::npos) {
                line = pending.substr(0, end);
                pending.erase(0, end + 1);
                return true;
            }
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending.append(buffer, size_t(n));
        }
    }

private:
    int fd;
    std::string pending;
};

double ImportSeconds(const fs::path& file) {
    importers::ObjImporter importer;
    Mesh mesh;
    MaterialSet materials;
    FileAxis axis;
    const auto start = Clock::now();
    importer.Import(mesh, file.wstring().c_str(), &axis, materials, L"");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Timings {
    std::vector<double> latencies;  // from each close to its reload line
    std::vector<double> imports;    // of the same file, in this process, between the saves
};

Timings Measure(const fs::path& take, const std::vector<std::string>& frames) {
    int out[2];
    if (pipe(out) != 0) return {};
    const std::string program = KORVANE_PROGRAM, path = take.string();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), "--quiet", "watch", path.c_str(), "--seconds",
              "600", nullptr);
        _exit(127);
    }
    close(out[1]);
    LineReader lines(out[0]);
    Timings timings;
    std::string line;
    if (lines.Next(line) && line.rfind("watching", 0) == 0) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(300));  // its watcher opens the folder
        for (int i = 0; i < kSaves; ++i) {
            const Clock::time_point closed = CopyOver(take, frames[size_t(i) % frames.size()]);
            if (!lines.Next(line) || line.rfind("reload", 0) != 0) break;
            timings.latencies.push_back(
                std::chrono::duration<double>(Clock::now() - closed).count());
            // The import alone, of what was just saved, under the same load of the machine.
            timings.imports.push_back(ImportSeconds(take));
        }
    }
    kill(pid, SIGINT);
    while (lines.Next(line)) {
    }
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return timings;
}

}  // namespace

int main() {
    const fs::path folder =
        fs::temp_directory_path() / ("korvane-watch-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::string> frames;
    for (int i = 0; i < 2; ++i) {
        const fs::path shot = ShotPath(folder, i);
        WriteShot(shot, kGrid, 0.3f * float(i));
        const std::string material = "frame" + std::to_string(i) + ".mtl";
        std::ofstream(folder / material) << "newmtl m" << i << "\nKd 0.5 0.5 0.5\n";
        frames.push_back("mtllib " + material + "\n" + ReadAll(shot));
        fs::remove(shot);
    }
    const fs::path take = folder / "take.obj";
    CopyOver(take, frames[0]);

    ImportSeconds(take);  // the first import of a process sets up its thread pool
    const Timings timings = Measure(take, frames);
    fs::remove_all(folder);
    const std::vector<double>& latencies = timings.latencies;
    if (latencies.size() != size_t(kSaves)) {
        std::printf("only %zu of %d saves gave a reload line\n", latencies.size(), kSaves);
        TargetReporter::Print("reload latency beyond the import (close to reload line)",
                              std::nan(""), " ms", "at most", 100, true);
        return 1;
    }
    const double latency = Median(latencies), import = Median(timings.imports);
    std::printf(
        "%d processors; import alone %.1f ms; close to reload line %.1f ms (median of %d saves, "
        "max %.1f ms)\n",
        platform::ProcessorCount(), import * 1e3, latency * 1e3, kSaves,
        *std::max_element(latencies.begin(), latencies.end()) * 1e3);

    // A file of one triangle: the import is next to nothing, what remains is the watcher's path.
    fs::create_directories(folder);
    const std::vector<std::string> tiny = {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
                                           "v 0 0 1\nv 1 0 1\nv 0 1 1\nf 1 2 3\n"};
    CopyOver(take, tiny[0]);
    const Timings small = Measure(take, tiny);
    fs::remove_all(folder);
    const double smallLatency = small.latencies.empty() ? std::nan("") : Median(small.latencies);
    std::printf("one triangle: close to reload line %.2f ms (median of %zu saves)\n",
                smallLatency * 1e3, small.latencies.size());
    TargetReporter::Print("reload latency beyond the import (close to reload line)",
                          (latency - import) * 1e3, " ms", "at most", 100, true);
    TargetReporter::Print("reload latency of a one-triangle file", smallLatency * 1e3, " ms",
                          "at most", 100, true);
    return 0;
}
