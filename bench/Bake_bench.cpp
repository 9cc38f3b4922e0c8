// The command-line host's main job on a 100-file OBJ sequence of 200 k triangles each:
// `korvane --quiet bake NAME --cache --rate 0.5 --blend` to PLY, run as a whole process on 8
// processors and on one (as taskset would), against caching the same sequence on 8 processors
// (CacheMeshes in a child process) plus write() of the bytes the bake wrote.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/CachingRun.h"
#include "bench/ChildProcess.h"
#include "bench/ObjSequence.h"
#include "bench/TargetReport.h"

namespace {

constexpr int kFiles = 100;
constexpr int kGrid = 317;                   // 2 * 316 * 316 = 199,712 triangles
constexpr const char* kFrames = "0..198";   // rate 0.5: every file and every half-way blend

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = ObjSequence("korvane_bake_bench", kFiles, kGrid);
    return folder;
}

std::filesystem::path OutFolder() { return std::filesystem::temp_directory_path() / "korvane_bake_bench_out"; }

// The sizes of the files the last bake wrote.
std::vector<uintmax_t>& WrittenSizes() {
    static std::vector<uintmax_t> sizes;
    return sizes;
}

// Arg: processors.
void Bake(benchmark::State& state) {
    const std::vector<std::string> args = {KORVANE_PROGRAM, "--quiet", "bake", ShotPath(Folder(), 0).string(),
                                           "--cache", "--rate", "0.5", "--blend", "--frames", kFrames,
                                           "--out", (OutFolder() / "frame####.ply").string()};
    for (auto _ : state) {
        std::filesystem::remove_all(OutFolder());
        const ChildRun run = RunOnProcessors(args, int(state.range(0)), 120);
        if (run.status != 0) {
            state.SkipWithError((run.timedOut ? "bake did not end within 120 s" : "bake failed: " + run.output).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        state.SetLabel(run.output.substr(0, run.output.find('\n')));
    }
    if (state.range(0) != 8) return;  // the write() comparison takes the 8-processor bake's files
    WrittenSizes().clear();
    for (const auto& entry : std::filesystem::directory_iterator(OutFolder()))
        WrittenSizes().push_back(entry.file_size());
}

// Caching alone, in a child process on 8 processors like the bake's.
void CacheSequence(benchmark::State& state) {
    for (auto _ : state) {
        const ChildRun run = RunOnProcessors({SelfPath(), "--caching-run", ShotPath(Folder(), 0).string()}, 8);
        double seconds = 0;
        if (run.status != 0 || std::sscanf(run.output.c_str(), "seconds %lf", &seconds) != 1) {
            state.SkipWithError(("caching run failed: " + run.output).c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// The bytes the bake wrote, as many files of the same sizes, written with write().
void WriteSameBytes(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvane_bake_bench_plain";
    std::filesystem::create_directories(folder);
    std::vector<char> block(size_t(8) << 20, 'x');
    for (auto _ : state) {
        if (WrittenSizes().empty()) state.SkipWithError("no bake ran before");
        int i = 0;
        for (uintmax_t size : WrittenSizes()) {
            const std::string path = (folder / ("plain" + std::to_string(i++) + ".ply")).string();
            const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
            for (uintmax_t done = 0; done < size;) {
                const size_t n = size_t(std::min<uintmax_t>(block.size(), size - done));
                if (::write(fd, block.data(), n) != ssize_t(n)) state.SkipWithError("write failed");
                done += n;
            }
            ::close(fd);
        }
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(Bake)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(WriteSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CacheSequence)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(Bake)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(Bake)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--caching-run") == 0) return CachingRun(argv[2], kFiles);
    benchmark::Initialize(&argc, argv);
    std::printf("%d OBJ files of %d triangles in %s, frames %s at rate 0.5 with blending, program %s\n", kFiles,
                2 * (kGrid - 1) * (kGrid - 1), Folder().c_str(), kFrames, KORVANE_PROGRAM);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    uintmax_t bytes = 0;
    for (uintmax_t size : WrittenSizes()) bytes += size;
    std::printf("the bake wrote %zu files, %.0f MB\n", WrittenSizes().size(), bytes / 1e6);
    reporter.AtLeast("bake --cache, 1 processor / 8 processors", "Bake/1", "Bake/8", 4.0);
    std::printf("bake --cache, 2 processors / 8 processors: %.2fx\n", reporter.Seconds("Bake/2") / reporter.Seconds("Bake/8"));
    TargetReporter::Print("bake --cache on 8 / (caching on 8 + write() of its bytes)",
                          reporter.Seconds("Bake/8") / (reporter.Seconds("CacheSequence") + reporter.Seconds("WriteSameBytes")),
                          "x", "at most", 1.5, true);
    std::filesystem::remove_all(OutFolder());
    benchmark::Shutdown();
    return 0;
}
