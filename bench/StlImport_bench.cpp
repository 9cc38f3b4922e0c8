// STL import speed on the 1000 x 1000 vertex grid as binary STL (2 M facets): the import
// without welding against the time to read() the file into memory, welding and Assimp's STL
// import for comparison. The ratios are printed after the run, and the peak memory of one import
// in a process of its own against the mesh it builds (the facets are read in blocks).
#include <benchmark/benchmark.h>
#include <tbb/info.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/Peers.h"
#include "bench/ImportPeak.h"
#include "bench/TargetReport.h"
#include "importers/stl/StlImporter.h"

namespace {

// Times binary STL import with and without welding, beside a plain read of the same bytes and
// Assimp's import. WriteGrid builds the file once, when main first asks for GridPath to print it,
// so the timed loops find it ready. Import is the common body and differs between its two callers
// only in the option string. After the run, one ratio is held to a target and two are just
// printed.
constexpr int kGrid = 1000;

// A wavy grid, two facets per cell, each facet with its normal.
std::string WriteGrid() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvane_stl_bench";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "grid.stl").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // A binary STL starts with 80 header bytes of free content. Spaces keep it from beginning with
    // "solid", the word that opens an ascii STL.
    std::string buffer(80, ' ');
    // The count must equal the facets written below: 2 x 999 x 999 = 1,996,002. At 50 bytes each
    // after the 84 bytes of header and count, the file has 99,800,184 bytes.
    const uint32_t facets = 2 * (kGrid - 1) * (kGrid - 1);
    buffer.append(reinterpret_cast<const char*>(&facets), 4);
    // STL stores no indices, so a grid vertex is repeated in every facet that touches it.
    // Computing it from x and y alone makes those copies bit-identical.
    const auto point = [](int x, int y) {
        return std::array<float, 3>{x * 0.01f, 0.05f * ((x * 7 + y * 3) % 11), y * 0.01f};
    };
    for (int y = 0; y + 1 < kGrid; ++y) {
        for (int x = 0; x + 1 < kGrid; ++x) {
            const std::array<float, 3> a = point(x, y), b = point(x + 1, y), c = point(x, y + 1), d = point(x + 1, y + 1);
            // Both facets run from a to the shared diagonal's end d, one by way of b and the other
            // by way of c, with the same winding.
            for (const auto& corners : {std::array{a, b, d}, std::array{a, d, c}}) {
                const float normal[3] = {0.0f, 1.0f, 0.0f};
                buffer.append(reinterpret_cast<const char*>(normal), sizeof normal);
                for (const auto& corner : corners) buffer.append(reinterpret_cast<const char*>(corner.data()), 12);
                // The two-byte attribute count closes the record: 12 bytes of normal + 36 of
                // corners + 2 = 50. Without it each following facet would be read out of step.
                buffer.append(2, '\0');
            }
        }
        // Checked once per row, which adds 999 x 2 x 50 = 99,900 bytes, so the buffer can pass 1
        // MiB by at most that much.
        if (buffer.size() > (1 << 20)) std::fwrite(buffer.data(), 1, buffer.size(), out), buffer.clear();
    }
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    std::fclose(out);
    return path;
}

const std::string& GridPath() {
    static const std::string path = WriteGrid();
    return path;
}

void ReadFile(benchmark::State& state) { ReadWholeFile(state, GridPath()); }

void Import(benchmark::State& state, const wchar_t* options) {
    const std::wstring path(GridPath().begin(), GridPath().end());
    for (auto _ : state) {
        importers::StlImporter importer;
        Mesh mesh;
        MaterialSet materials;
        FileAxis axis;
        if (!importer.Import(mesh, path.c_str(), &axis, materials, options)) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(mesh.faces.data());
    }
}

void Korvane(benchmark::State& state) { Import(state, L""); }
void KorvaneWeld(benchmark::State& state) { Import(state, L"weld=on"); }

void Assimp(benchmark::State& state) { AssimpReadFile(state, GridPath()); }

BENCHMARK(ReadFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(Korvane)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(KorvaneWeld)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Assimp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (int code = 0; ImportOnceIfAsked<importers::StlImporter>(argc, argv, code)) return code;
    benchmark::Initialize(&argc, argv);
    std::printf("grid file: %s (%.0f MB), cores available: %d\n", GridPath().c_str(),
                std::filesystem::file_size(GridPath()) / 1e6, tbb::info::default_concurrency());
    const ImportPeak peak = MeasureImportPeak(GridPath());
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.AtMost("binary STL import / read() of the file", "Korvane", "ReadFile", 2.0);
    const double weld = reporter.Seconds("KorvaneWeld") / reporter.Seconds("ReadFile");
    const double assimp = reporter.Seconds("Assimp") / reporter.Seconds("Korvane");
    std::printf("binary STL import with weld=on / read(): %.2fx; Assimp / Korvane: %.1fx\n", weld, assimp);
    PrintImportPeak("one binary STL import", peak, 64.0);
    benchmark::Shutdown();
    return 0;
}
