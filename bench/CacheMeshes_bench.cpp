// Background caching of 60 OBJ files of 200 k triangles through the OBJ importer plug-in, quiet
// mode, with 8 workers against 1 worker. Workers are processors - 1, so each run is a child
// process of this program limited to 2 or 9 processors; it reports the time CacheMeshes took.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/CachingRun.h"
#include "bench/ChildProcess.h"
#include "bench/ObjSequence.h"
#include "bench/TargetReport.h"

namespace {

constexpr int kFiles = 60;
constexpr int kGrid = 317;  // 2 * 316 * 316 = 199,712 triangles

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = ObjSequence("korvane_cachemeshes_bench", kFiles, kGrid);
    return folder;
}

// Arg: workers (the child gets one processor more).
void CacheMeshes(benchmark::State& state) {
    const int workers = int(state.range(0));
    for (auto _ : state) {
        const ChildRun run = RunOnProcessors({SelfPath(), "--caching-run", ShotPath(Folder(), 0).string()}, workers + 1);
        double seconds = 0;
        int meshes = 0, processors = 0;
        if (run.status != 0 ||
            std::sscanf(run.output.c_str(), "seconds %lf meshes %d processors %d", &seconds, &meshes, &processors) != 3) {
            state.SkipWithError(("caching run failed: " + run.output).c_str());
            break;
        }
        if (processors != workers + 1) state.SkipWithError("the child did not get the processors asked for");
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(CacheMeshes)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--caching-run") == 0) return CachingRun(argv[2], kFiles);
    benchmark::Initialize(&argc, argv);
    std::printf("%d OBJ files of %d triangles in %s\n", kFiles, 2 * (kGrid - 1) * (kGrid - 1), Folder().c_str());
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.AtLeast("CacheMeshes, 1 worker / 8 workers (2 / 9 processors)", "CacheMeshes/1", "CacheMeshes/8", 5.0);
    benchmark::Shutdown();
    return 0;
}
