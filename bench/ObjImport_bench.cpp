// OBJ import speed against tinyobjloader and Assimp on a generated 1000 x 1000 vertex grid with
// texture vertices and normals (2 M triangles), and the same grid as quads, which the importer
// checks for concave ones. The targets are printed after the run: against both peers on all
// processors, and against tinyobjloader under `taskset -c 0`; and the peak memory of one import
// of the grid in a process of its own (what the kernel counts, getrusage of the child) against
// the bytes of the mesh it builds: the file is parsed from buffers, not held whole.
#include <assimp/postprocess.h>
#include <benchmark/benchmark.h>
#include <tbb/info.h>
#include <tiny_obj_loader.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/ChildProcess.h"
#include "bench/Peers.h"
#include "bench/TargetReport.h"
#include "importers/obj/ObjImporter.h"

namespace {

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

// The bytes of the mesh's arrays.
double MeshBytes(Mesh& mesh) {
    double bytes = mesh.getNumVerts() * 12.0 + mesh.getNumFaces() * 20.0;
    for (int channel = -2; channel < 100; ++channel)
        if (mesh.mapSupport(channel)) bytes += mesh.getNumMapVerts(channel) * 12.0 + mesh.getNumMapFaces(channel) * 12.0;
    if (const MeshNormalSpec* normals = mesh.GetSpecifiedNormals())
        bytes += normals->GetNumNormals() * 12.0 + normals->GetNumFaces() * 16.0;
    return bytes;
}

// The child: one import, then the mesh's bytes on stdout.
int ImportOnce(const std::string& file) {
    const std::wstring path(file.begin(), file.end());
    importers::ObjImporter importer;
    Mesh mesh;
    MaterialSet materials;
    FileAxis axis;
    if (!importer.Import(mesh, path.c_str(), &axis, materials, L"")) return 1;
    std::printf("%.0f\n", MeshBytes(mesh));
    return 0;
}

// Peak memory of one import in a child process, beside its mesh's bytes; false when it failed.
bool MeasureImportPeak(double& peakBytes, double& meshBytes) {
    const ChildRun run = RunOnProcessors({SelfPath(), "--import-once", GridPath()}, 0);
    rusage usage{};
    if (run.status != 0 || getrusage(RUSAGE_CHILDREN, &usage) != 0) return false;
    peakBytes = usage.ru_maxrss * 1024.0;
    meshBytes = std::strtod(run.output.c_str(), nullptr);
    return meshBytes > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--import-once") == 0) return ImportOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    std::printf("grid file: %s (%.0f MB), cores available: %d\n", GridPath().c_str(),
                std::filesystem::file_size(GridPath()) / 1e6, tbb::info::default_concurrency());
    // First, while this process has started no other child.
    double peak = 0, meshBytes = 0;
    const bool measured = MeasureImportPeak(peak, meshBytes);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (tbb::info::default_concurrency() == 1) {
        reporter.AtLeast("tinyobjloader / Korvane, one processor", "TinyObj", "Korvane", 2.5);
    } else {
        reporter.AtLeast("tinyobjloader / Korvane, all processors", "TinyObj", "Korvane", 15.0);
        reporter.AtLeast("tinyobjloader / Korvane, quads, all processors", "TinyObjQuads", "KorvaneQuads", 15.0);
        reporter.AtLeast("Assimp / Korvane, all processors", "Assimp", "Korvane", 25.0);
    }
    if (measured) std::printf("one import: peak %.0f MB, mesh %.0f MB\n", peak / 1e6, meshBytes / 1e6);
    if (measured)
        TargetReporter::Print("one import's peak memory above its mesh (MB)", (peak - meshBytes) / 1e6, " MB", "at most",
                              64.0, true);
    else
        std::printf("TARGET one import's peak memory: the child's import failed\n");
    benchmark::Shutdown();
    return 0;
}
