// `korvane --quiet info LIST.ofl --meshes` on an object file list of 200,000 lines naming small
// OBJ files (a quad each), as a whole process, against the sum of its imports: each line's file
// imported once through the OBJ importer plug-in (in a child process on the same processors).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ChildProcess.h"
#include "bench/TargetReport.h"
#include "host/PluginLoader.h"
#include "registry/ImporterRegistry.h"
#include "values/MaterialSet.h"
#include "platform/Text.h"
#include "resources/ResourceStrings.h"

using korvane::BuildImporterRegistry;
using korvane::FindImporter;
using korvane::ImporterInstance;
using korvane::ImporterRecord;

namespace {

constexpr int kLines = 200000;
constexpr int kFiles = 2000;  // each named by every 2000th line

// The list written in ListPath spells the same "quads/quadN.obj" names by hand, so a change to the
// folder or name here has to be made there too.
std::filesystem::path FilePath(const std::filesystem::path& folder, int i) {
    return folder / "quads" / ("quad" + std::to_string(i) + ".obj");
}

// The files are written on the first call in a process, and later calls return the stored path.
// The imports child gets the path as an argument instead, so it never rewrites files while it is
// being timed.
const std::filesystem::path& ListPath() {
    static const std::filesystem::path list = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvane_info_bench";
        std::filesystem::create_directories(folder / "quads");
        for (int i = 0; i < kFiles; ++i) {
            // Shifts each quad so that the files differ: file 150 spans x from 1.5 to 2.5.
            const float x = i * 0.01f;
            std::ofstream(FilePath(folder, i)) << "v " << x << " 0 0\nv " << x + 1 << " 0 0\nv " << x + 1 << " 1 0\nv "
                                               << x << " 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";
        }
        std::ofstream list(folder / "quads.ofl");
        for (int line = 0; line < kLines; ++line) list << "quads/quad" << line % kFiles << ".obj\n";
        return folder / "quads.ofl";
    }();
    return list;
}

// The peer, in a child: every line's file imported once. Prints "seconds S" and returns the exit code.
int ImportsRun(const std::filesystem::path& list) {
    static int instance = 0;
    SetResourceInstance(&instance);
    auto* loader = new PluginLoader();  // kept: the class directory refers to the plug-in's classes
    if (!loader->LoadFile(std::string(KORVANE_PLUGIN_DIR) + "/obj.dli")) return 1;
    // The list is read and its paths converted before the clock starts, leaving only the imports
    // in the reported time.
    std::vector<std::wstring> paths;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);)
        paths.push_back(platform::Utf8ToWide((list.parent_path() / line).string()));
    const std::vector<ImporterRecord> records = BuildImporterRegistry();
    const ImporterRecord* record = FindImporter(records, L"OBJ");
    if (!record) return 1;
    const auto start = std::chrono::steady_clock::now();
    for (const std::wstring& path : paths) {
        // A new importer, mesh and material set for each line, so repeated files are imported in
        // full again; creating and destroying them counts in the time.
        ImporterInstance importer(*record);
        Mesh mesh;
        MaterialSet materials;
        FileAxis axis;
        // One failed import ends the run before "seconds" is printed, and Imports then reports an
        // error instead of a partial sum.
        if (!importer.Ext() || !importer.Ext()->Import(mesh, path.c_str(), &axis, materials, L"")) return 1;
    }
    std::printf("seconds %.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}

// Times the whole process, from before the fork until it has been waited for, so start-up and
// output count too. A run killed at 300 s has status -1 and takes the error path.
void InfoMeshes(benchmark::State& state) {
    const std::vector<std::string> args = {KORVANE_PROGRAM, "--quiet", "info", ListPath().string(), "--meshes",
                                           "--format", "csv"};
    for (auto _ : state) {
        const ChildRun run = RunOnProcessors(args, 0, 300);
        if (run.status != 0) {
            state.SkipWithError(run.timedOut ? "info did not end within 300 s" : "info failed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}

// Takes the seconds the child measured itself, not run.seconds, which would add its start-up,
// plug-in loading and list reading.
void Imports(benchmark::State& state) {
    for (auto _ : state) {
        const ChildRun run = RunOnProcessors({SelfPath(), "--imports-run", ListPath().string()}, 0);
        double seconds = 0;
        if (run.status != 0 || std::sscanf(run.output.c_str(), "seconds %lf", &seconds) != 1) {
            state.SkipWithError("imports run failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(Imports)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(InfoMeshes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, because Imports starts this same
    // program as its child.
    if (argc == 3 && std::strcmp(argv[1], "--imports-run") == 0) return ImportsRun(argv[2]);
    benchmark::Initialize(&argc, argv);
    std::printf("%d lines naming %d OBJ quads in %s, program %s\n", kLines, kFiles, ListPath().c_str(), KORVANE_PROGRAM);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.AtMost("info --meshes / the sum of its imports", "InfoMeshes", "Imports", 2.0);
    benchmark::Shutdown();
    return 0;
}
