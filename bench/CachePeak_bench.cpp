// The peak memory of `korvane cache` as a whole process: an .ofl naming one 2 M-triangle OBJ 12
// times, cached with 8 workers (a child on 9 processors) and with 1 (on 2 processors, as under
// `taskset -c 0-1`), against the cache's contents, the bytes of the .kvc it writes (the meshes'
// arrays as they are in memory). The .kvc is checked to hold 12 meshes of the grid first.
#include <benchmark/benchmark.h>
#include <tbb/info.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "bench/ChildProcess.h"
#include "bench/ObjSequence.h"
#include "bench/TargetReport.h"

namespace {

constexpr int kLinks = 12;
constexpr int kGrid = 1001;  // 2 * 1000 * 1000 = 2,000,000 triangles
constexpr int kTriangles = 2 * (kGrid - 1) * (kGrid - 1);

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = ObjSequence("korvane_cachepeak_bench", 1, kGrid);
    return folder;
}

// The list: the one file on each of its lines.
const std::filesystem::path& ListPath() {
    static const std::filesystem::path list = [] {
        const std::filesystem::path path = Folder() / "links.ofl";
        std::ofstream out(path);
        for (int i = 0; i < kLinks; ++i) out << ShotPath(Folder(), 0).filename().string() << "\n";
        return path;
    }();
    return list;
}

// Empty when `kvc info` lists one record of the grid for each line of the list; else what it found.
std::string MeshesProblem(const std::filesystem::path& kvc) {
    const ChildRun info =
        RunOnProcessors({KORVANE_PROGRAM, "kvc", "info", kvc.string(), "--format", "csv"}, 0);
    if (info.status != 0) return "kvc info failed on " + kvc.string();
    std::istringstream lines(info.output);
    std::string line;
    std::getline(lines, line);  // the header
    std::set<int> indices;
    while (std::getline(lines, line)) {
        int index = -1, faces = 0;
        if (std::sscanf(line.c_str(), "%d,%*[^,],%*d,%d", &index, &faces) != 2 ||
            faces != kTriangles)
            return "not a record of the grid: " + line;
        indices.insert(index);
    }
    if (indices.size() != kLinks || *indices.begin() != 0 || *indices.rbegin() != kLinks - 1)
        return "the .kvc holds " + std::to_string(indices.size()) +
               " meshes, not one for each of the " + std::to_string(kLinks) + " lines";
    return "";
}

struct CachePeak {
    double peakBytes = 0, contentsBytes = 0;
};
std::map<int, CachePeak> peaks;  // by workers

// Arg: workers (the child gets one processor more).
void CacheLinks(benchmark::State& state) {
    const int workers = int(state.range(0));
    const std::filesystem::path kvc = Folder() / "links.kvc";
    for (auto _ : state) {
        const ChildRun run = RunOnProcessors(
            {KORVANE_PROGRAM, "--quiet", "cache", ListPath().string(), "-o", kvc.string()},
            workers + 1);
        if (run.status != 0) {
            state.SkipWithError(("cache failed: " + run.output).c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        if (const std::string problem = MeshesProblem(kvc); !problem.empty()) {
            state.SkipWithError(problem.c_str());
            break;
        }
        const CachePeak peak{run.peakBytes, double(std::filesystem::file_size(kvc))};
        peaks[workers] = peak;
        state.counters["peak_MB"] = peak.peakBytes / 1e6;
        state.counters["contents_MB"] = peak.contentsBytes / 1e6;
    }
    std::filesystem::remove(kvc);  // 1.6 GB, made again by every run
}

BENCHMARK(CacheLinks)
    ->Arg(8)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void PrintTarget(int workers) {
    const auto it = peaks.find(workers);
    const std::string what = "cache, " + std::to_string(workers) +
                             (workers == 1 ? " worker" : " workers") + " (" +
                             std::to_string(workers + 1) + " processors), peak / contents";
    if (it == peaks.end()) {
        TargetReporter::Print(what, std::nan(""), "x", "at most", 1.3, true);
        return;
    }
    std::printf("%s: peak %.0f MB, contents %.0f MB\n", what.c_str(), it->second.peakBytes / 1e6,
                it->second.contentsBytes / 1e6);
    TargetReporter::Print(what, it->second.peakBytes / it->second.contentsBytes, "x", "at most",
                          1.3, true);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf(
        "%s names %s (%.0f MB, %d triangles) %d times; program %s; cores available: %d, load %.1f "
        "%.1f %.1f\n",
        ListPath().c_str(), ShotPath(Folder(), 0).c_str(),
        std::filesystem::file_size(ShotPath(Folder(), 0)) / 1e6, kTriangles, kLinks,
        KORVANE_PROGRAM, tbb::info::default_concurrency(), load[0], load[1], load[2]);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTarget(8);
    PrintTarget(1);
    benchmark::Shutdown();
    return 0;
}
