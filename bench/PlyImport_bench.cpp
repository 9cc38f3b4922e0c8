// PLY import speed on a generated 1000 x 1000 vertex grid with normals and colours (2 M
// triangles): binary against the time to read() the file into memory, ascii against Assimp's
// PLY import. The ratios are printed after the run, and the peak memory of one binary import in a
// process of its own against the mesh it builds (the body is read in blocks, not held whole).
#include <benchmark/benchmark.h>
#include <tbb/info.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/Peers.h"
#include "bench/ImportPeak.h"
#include "bench/TargetReport.h"
#include "importers/ply/PlyImporter.h"

namespace {

constexpr int kGrid = 1000;

std::string Header(const char* format, bool quads) {
    // 999 x 999 cells give 998,001 quads or 1,996,002 triangles over 1,000,000 vertices. These
    // counts must equal what WriteGrid emits.
    const int vertices = kGrid * kGrid, faces = (quads ? 1 : 2) * (kGrid - 1) * (kGrid - 1);
    // The property order and types fix the binary layout: 6 floats and 3 bytes make 27 bytes per
    // vertex, and a face is a count byte plus ints, 13 bytes for a triangle and 17 for a quad. A
    // change here needs the same change in WriteGrid.
    return std::string("ply\nformat ") + format + " 1.0\nelement vertex " + std::to_string(vertices) +
           "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\nproperty float ny\n"
           "property float nz\nproperty uchar red\nproperty uchar green\nproperty uchar blue\nelement face " +
           std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
}

// A wavy grid, two triangles (or one quad) per cell, as binary little-endian or ascii.
std::string WriteGrid(bool binary, bool quads = false) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvane_ply_bench";
    std::filesystem::create_directories(folder);
    // Both flags go into the name, so the three grids in use get a file each. The folder is kept
    // after the run, and a later run overwrites the files.
    const std::string path =
        (folder / (std::string(quads ? "quads" : "grid") + (binary ? "_binary.ply" : "_ascii.ply"))).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::string buffer = Header(binary ? "binary_little_endian" : "ascii", quads);
    // Called after every vertex and cell, but writes only once more than 1 MiB has gathered. The
    // comma puts both the write and the clear under the if.
    const auto flush = [&] {
        if (buffer.size() > (1 << 20)) std::fwrite(buffer.data(), 1, buffer.size(), out), buffer.clear();
    };
    // Fields are appended one by one, so no struct padding gets into the binary records.
    const auto append = [&](const void* data, size_t size) { buffer.append(static_cast<const char*>(data), size); };
    char line[160];
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            // The height repeats with period 11 and stays between 0 and 0.5: at x = 2, y = 1 it is
            // 0.05 * (17 % 11) = 0.3. The normal is (0, 1, 0) everywhere.
            const float v[6] = {x * 0.01f, 0.05f * ((x * 7 + y * 3) % 11), y * 0.01f, 0.0f, 1.0f, 0.0f};
            const unsigned char rgb[3] = {static_cast<unsigned char>(x % 256), static_cast<unsigned char>(y % 256), 128};
            if (binary) {
                // The bytes go out in the machine's own order, which matches the header's
                // binary_little_endian on a little-endian processor.
                append(v, sizeof v);
                append(rgb, sizeof rgb);
            } else {
                // snprintf returns the length without the terminating zero, so just the text is
                // appended. append reads line only after its arguments are evaluated, when the
                // text is in place. The longest vertex line is about 66 characters, well within
                // the 160.
                append(line, std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.6f %.6f %.6f %d %d %d\n", v[0], v[1],
                                           v[2], v[3], v[4], v[5], rgb[0], rgb[1], rgb[2]));
            }
            flush();
        }
    for (int y = 0; y + 1 < kGrid; ++y)
        for (int x = 0; x + 1 < kGrid; ++x) {
            // PLY indices count from 0, unlike OBJ's: the cell at x = 2, y = 1 has a = 1002, b =
            // 1003, c = 2002 and d = 2003.
            const int a = y * kGrid + x, b = a + 1, c = a + kGrid, d = c + 1;
            // This branch writes binary records only, so quads goes together with binary = true,
            // as in QuadsBinaryPath().
            if (quads) {
                // The corners run round the cell; in the order a, b, c, d the outline would cross
                // itself.
                const int quad[4] = {a, b, d, c};
                const unsigned char n = 4;
                append(&n, 1);
                append(quad, sizeof quad);
                flush();
                continue;
            }
            // Both triangles share the diagonal a-d and run through it in opposite directions, so
            // they face the same way.
            const int triangles[2][3] = {{a, b, d}, {a, d, c}};
            for (const auto& t : triangles) {
                if (binary) {
                    const unsigned char n = 3;
                    append(&n, 1);
                    append(t, sizeof t);
                } else {
                    append(line, std::snprintf(line, sizeof line, "3 %d %d %d\n", t[0], t[1], t[2]));
                }
            }
            flush();
        }
    // Writes what flush left behind, up to 1 MiB; without it the file would end short of the
    // counts in its header.
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    std::fclose(out);
    return path;
}

// Each of these path functions writes its file on the first call and then returns the same string.
// As the benchmarks call them for an argument, the writing happens before the timed loop.
const std::string& BinaryPath() {
    static const std::string path = WriteGrid(true);
    return path;
}

const std::string& QuadsBinaryPath() {
    static const std::string path = WriteGrid(true, true);
    return path;
}

const std::string& AsciiPath() {
    static const std::string path = WriteGrid(false);
    return path;
}

// Each read() yardstick uses the very file its import counterpart parses, so the ratio compares
// equal bytes.
void ReadBinaryFile(benchmark::State& state) { ReadWholeFile(state, BinaryPath()); }
void ReadQuadsFile(benchmark::State& state) { ReadWholeFile(state, QuadsBinaryPath()); }

void Import(benchmark::State& state, const std::string& file) {
    const std::wstring path(file.begin(), file.end());
    for (auto _ : state) {
        // Importer, mesh and materials are new in every iteration, so allocating and freeing them
        // is part of the time, as the new buffer is in ReadWholeFile.
        importers::PlyImporter importer;
        Mesh mesh;
        MaterialSet materials;
        FileAxis axis;
        if (!importer.Import(mesh, path.c_str(), &axis, materials, L"")) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(mesh.faces.data());
    }
}

void KorvaneBinary(benchmark::State& state) { Import(state, BinaryPath()); }
void KorvaneBinaryQuads(benchmark::State& state) { Import(state, QuadsBinaryPath()); }
void KorvaneAscii(benchmark::State& state) { Import(state, AsciiPath()); }

void AssimpAscii(benchmark::State& state) { AssimpReadFile(state, AsciiPath()); }

BENCHMARK(ReadBinaryFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(KorvaneBinary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(ReadQuadsFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(KorvaneBinaryQuads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(KorvaneAscii)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// A fixed count of two loads instead of a minimum time, which bounds how long this benchmark runs.
BENCHMARK(AssimpAscii)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // A process started for a single import returns here, before any grid is generated or
    // benchmark run, so neither adds to the peak being measured.
    if (int code = 0; ImportOnceIfAsked<importers::PlyImporter>(argc, argv, code)) return code;
    benchmark::Initialize(&argc, argv);
    std::printf("binary %s (%.0f MB), ascii %s (%.0f MB), cores available: %d\n", BinaryPath().c_str(),
                std::filesystem::file_size(BinaryPath()) / 1e6, AsciiPath().c_str(),
                std::filesystem::file_size(AsciiPath()) / 1e6, tbb::info::default_concurrency());
    // The file already exists at this point, as the printf above called BinaryPath().
    const ImportPeak peak = MeasureImportPeak(BinaryPath());
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.AtMost("binary PLY import / read() of the file", "KorvaneBinary", "ReadBinaryFile", 2.0);
    reporter.AtMost("binary PLY quads import / read() of the file", "KorvaneBinaryQuads", "ReadQuadsFile", 2.0);
    // Here the other reader is on top, so larger is better: if Assimp takes 5 s, the import has to
    // finish within 500 ms.
    reporter.AtLeast("Assimp / Korvane, ascii PLY", "AssimpAscii", "KorvaneAscii", 10.0);
    PrintImportPeak("one binary PLY import", peak, 64.0);
    benchmark::Shutdown();
    return 0;
}
