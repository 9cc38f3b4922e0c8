// `korvane --quiet script` creating N mesh-sequence objects on one small OBJ file, as a whole
// process, against the same script creating 4N: the time must grow as N log N at most, so the
// ratio stays within 5x (4x and a log factor).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/ChildProcess.h"
#include "bench/TargetReport.h"

namespace {

// Times a whole child process against the number of objects its script creates. main registers one
// benchmark body under two names, for N and 4N objects; CreateObjects writes the matching script,
// runs the program on it and hands the child's own seconds to the benchmark library. Both scripts
// name the one OBJ file that Folder writes on its first call. The ratio is judged only after both
// sizes have run.
constexpr int kObjects = 4000;

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made =
            std::filesystem::temp_directory_path() / "korvane_objects_bench";
        std::filesystem::create_directories(made / "wave");
        std::ofstream(made / "wave" / "wave0001.obj")
            << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
        return made;
    }();
    return folder;
}

std::string ScriptPath(int objects) {
    const std::filesystem::path script = Folder() / ("objects" + std::to_string(objects) + ".ms");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the child process opens the script.
    std::ofstream(script) << "for i = 1 to " << objects << " do (k = Korvane filename:\""
                          << (Folder() / "wave" / "wave0001.obj").string() << "\")\n";
    return script.string();
}

void CreateObjects(benchmark::State& state, int objects) {
    const std::vector<std::string> args = {KORVANE_PROGRAM, "--quiet", "script",
                                           ScriptPath(objects)};
    for (auto _ : state) {
        const ChildRun run = RunOnProcessors(args, 0, 600);
        if (run.status != 0) {
            state.SkipWithError(run.timedOut ? "the script did not end within 600 s"
                                             : "the script failed");
            return;
        }
        // Takes effect through UseManualTime in main: the child's seconds become the iteration's
        // time.
        state.SetIterationTime(run.seconds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("objects on one OBJ file in %s, program %s\n", Folder().c_str(), KORVANE_PROGRAM);
    for (const auto& [name, objects] :
         {std::pair{"CreateN", kObjects}, std::pair{"Create4N", 4 * kObjects}})
        benchmark::RegisterBenchmark(name, CreateObjects, objects)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(2);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Growth as N log N predicts 4 x log2(16000) / log2(4000) = 4 x 13.97 / 11.97, about 4.67,
    // which the limit of 5 admits; quadratic growth would give about 16.
    reporter.AtMost("script creating 4N objects / N objects (N = 4,000)", "Create4N", "CreateN",
                    5.0);
    benchmark::Shutdown();
    return 0;
}
