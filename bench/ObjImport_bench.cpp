// OBJ import speed against tinyobjloader and Assimp on a generated 1000 x 1000 vertex grid with
// texture vertices and normals (2 M triangles), and the same grid as quads, which the importer
// checks for concave ones. The targets are printed after the run: against both peers on all
// processors, and against tinyobjloader under `taskset -c 0`; and the peak memory of one import
// of the grid in a process of its own (what the kernel counts for the child, wait4) against
// the bytes of the mesh it builds: the file is parsed from buffers, not held whole.
#include <assimp/postprocess.h>
#include <benchmark/benchmark.h>
#include <tbb/info.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/ImportPeak.h"
#include "bench/Peers.h"
#include "bench/TargetReport.h"
#include "importers/obj/ObjImporter.h"

namespace {

// Compares three OBJ readers on the same generated grid. GridPath writes the grid on its first
// call, and main makes that call while printing the path and size, so generation stays outside the
// timed loops. Each benchmark then parses the file by path into fresh containers in every
// iteration. The reporter gathers the times, and main picks the targets by the number of
// processors available.
constexpr int kGrid = 1000;

// A wavy grid: every vertex its own v, vt and vn; two triangles or one quad per cell.
std::string WriteGrid(bool quads) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvane_obj_bench";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (quads ? "quads.obj" : "grid.obj")).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::string buffer;
    buffer.reserve(1 << 20);
    char line[128];
    const auto put = [&](int n) {
        buffer.append(line, n);
        if (buffer.size() > (1 << 20) - 128) std::fwrite(buffer.data(), 1, buffer.size(), out), buffer.clear();
    };
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) put(std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x * 0.01, 0.05 * ((x * 7 + y * 3) % 11), y * 0.01));
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) put(std::snprintf(line, sizeof line, "vt %.6f %.6f\n", x / 999.0, y / 999.0));
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) put(std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", 0.0, 1.0, 0.0));
    for (int y = 0; y + 1 < kGrid; ++y)
        for (int x = 0; x + 1 < kGrid; ++x) {
            const int a = y * kGrid + x + 1, b = a + 1, c = a + kGrid, d = c + 1;
            if (quads) {
                put(std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, d, d,
                                  d, c, c, c));
                continue;
            }
            put(std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, d, d, d));
            put(std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, c, c, c));
        }
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    std::fclose(out);
    return path;
}

const std::string& GridPath() {
    static const std::string path = WriteGrid(false);
    return path;
}

const std::string& QuadsPath() {
    static const std::string path = WriteGrid(true);
    return path;
}

void Import(benchmark::State& state, const std::string& file) {
    const std::wstring path(file.begin(), file.end());
    for (auto _ : state) {
        importers::ObjImporter importer;
        Mesh mesh;
        MaterialSet materials;
        FileAxis axis;
        if (!importer.Import(mesh, path.c_str(), &axis, materials, L"")) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(mesh.faces.data());
    }
}

void Korvane(benchmark::State& state) { Import(state, GridPath()); }
void KorvaneQuads(benchmark::State& state) { Import(state, QuadsPath()); }

void LoadTinyObj(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, file.c_str()))
            state.SkipWithError("tinyobjloader failed");
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
}

void TinyObj(benchmark::State& state) { LoadTinyObj(state, GridPath()); }
void TinyObjQuads(benchmark::State& state) { LoadTinyObj(state, QuadsPath()); }

void Assimp(benchmark::State& state) { AssimpReadFile(state, GridPath()); }

BENCHMARK(Korvane)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(KorvaneQuads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(TinyObj)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(TinyObjQuads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Assimp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (int code = 0; ImportOnceIfAsked<importers::ObjImporter>(argc, argv, code)) return code;
    benchmark::Initialize(&argc, argv);
    std::printf("grid file: %s (%.0f MB), cores available: %d\n", GridPath().c_str(),
                std::filesystem::file_size(GridPath()) / 1e6, tbb::info::default_concurrency());
    const ImportPeak peak = MeasureImportPeak(GridPath());
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (tbb::info::default_concurrency() == 1) {
        reporter.AtLeast("tinyobjloader / Korvane, one processor", "TinyObj", "Korvane", 2.5);
    } else {
        reporter.AtLeast("tinyobjloader / Korvane, all processors", "TinyObj", "Korvane", 15.0);
        reporter.AtLeast("tinyobjloader / Korvane, quads, all processors", "TinyObjQuads", "KorvaneQuads", 15.0);
        reporter.AtLeast("Assimp / Korvane, all processors", "Assimp", "Korvane", 25.0);
    }
    PrintImportPeak("one OBJ import", peak, 64.0);
    benchmark::Shutdown();
    return 0;
}
