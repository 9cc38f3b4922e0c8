// Saving and loading a cache file against the disk's own speed: write() and read() of the same
// number of bytes in the same run. A cache of 100 meshes of 200 k vertices with normals, one map
// channel, colours and materials. Reports the ratios save/write and load/read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/TargetReport.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "platform/Text.h"
#include "resources/ResourceStrings.h"
#include "tests/support/KorvaneTestAccess.h"

namespace {

constexpr int kMeshes = 100;
constexpr int kVerts = 200000;
// Equal to kVerts, so each face index below is also a vertex, normal and map vertex index; the %
// kVerts only matters for the last two faces.
constexpr int kFaces = 200000;

// The folder is made on the first call and its name carries the process id, so two runs at once
// don't overwrite each other's files. main removes it at the end.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("korvane_kvc_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// The wide form is for the Korvane calls; the POSIX calls below build their narrow path from
// Folder() directly, and both name the same file.
std::wstring FilePath(const char* name) { return platform::Utf8ToWide((Folder() / name).string()); }

// Returns a new mesh made on one thread; seed is the y of every vertex, so the cached meshes
// differ in their data though their topology is the same. With seed 7, vertex 10 is (10, 7, 3).
Mesh* LargeMesh(int seed) {
    auto* m = new Mesh();
    m->setNumVerts(kVerts);
    for (int i = 0; i < kVerts; ++i) m->verts[i] = Point3(float(i), float(seed), float(i % 7));
    m->setNumFaces(kFaces);
    // The indices wrap round: face 199999 has the corners 199999, 0 and 1, all within the vertex
    // array.
    for (int i = 0; i < kFaces; ++i) m->faces[i].setVerts(i % kVerts, (i + 1) % kVerts, (i + 2) % kVerts);
    MeshNormalSpec* n = m->SpecifyNormals();
    n->SetNumNormals(kVerts);
    n->SetNumFaces(kFaces);
    for (int i = 0; i < kVerts; ++i) n->Normal(i) = Point3(0, 0, 1);
    for (int i = 0; i < kFaces; ++i) n->Face(i) = MeshNormalFace{{i % kVerts, i % kVerts, i % kVerts}, 1};
    // Channel 0 holds the colours and channel 1 the texture coordinates; both get as many elements
    // as the mesh has vertices and faces.
    for (int c : {0, 1}) {
        m->setMapSupport(c, true);
        m->setNumMapVerts(c, kVerts);
        m->setNumMapFaces(c, kFaces);
        for (int i = 0; i < kVerts; ++i) m->mapVerts(c)[i] = Point3(0.5f, 0.5f, 0);
        for (int i = 0; i < kFaces; ++i) m->mapFaces(c)[i].setTVerts(i % kVerts, i % kVerts, i % kVerts);
    }
    return m;
}

// The object with its full cache, made once.
Korvane& Cached() {
    // The object is never deleted, so it stays valid for every benchmark and for main, and no
    // destructor runs for it at exit. instance is static because its address is handed on.
    static Korvane* object = [] {
        static int instance = 0;
        SetResourceInstance(&instance);
        GetCOREInterface()->SetQuietMode(true);
        auto* k = new Korvane(false);
        std::vector<std::wstring> paths;
        for (int i = 0; i < kMeshes; ++i) {
            std::string name = "m";  // appended in place (GCC 12's -Wrestrict at -O3)
            name += std::to_string(i);
            name += ".obj";
            paths.push_back(FilePath(name.c_str()));
        }
        // The list gives the sequence its 100 entries, and mesh i below belongs to path i. The OBJ
        // files and list.ofl are only names; nothing here writes them.
        Access::Sequence(*k).SetList(FilePath("list.ofl"), paths);
        MaterialSet set;
        // One set serves all meshes: a named red material, one with a texture file in slot 1, and
        // one left at its defaults.
        set.materials.resize(3);
        set.materials[0].name = L"red";
        set.materials[0].colorA = Color(1, 0, 0);
        set.materials[1].textures[1].file = L"diffuse.png";
        for (int i = 0; i < kMeshes; ++i) {
            Access::Cache(*k).PutMesh(i, LargeMesh(i));
            Access::Cache(*k).PutMaterials(i, set);
        }
        return k;
    }();
    return *object;
}

// The cache saved once as load.kvc, the file the load benchmarks read; its size in bytes.
int64_t CacheFileBytes() {
    // The save runs once, on the first call, whichever benchmark makes it. If no file came out of
    // it, file_size throws rather than giving a size.
    static const int64_t bytes = [] {
        Cached().SaveCache(FilePath("load.kvc"));
        return int64_t(std::filesystem::file_size(Folder() / "load.kvc"));
    }();
    return bytes;
}

void BM_SaveCache(benchmark::State& state) {
    // Fetched before the loop, so filling the cache is not timed.
    Korvane& k = Cached();
    for (auto _ : state) {
        if (!k.SaveCache(FilePath("save.kvc"))) state.SkipWithError("save failed");
    }
    // The count is the total over all iterations. load.kvc is saved from the same object, so its
    // size stands for save.kvc too.
    state.SetBytesProcessed(state.iterations() * CacheFileBytes());
}

void BM_WriteSameBytes(benchmark::State& state) {
    const int64_t total = CacheFileBytes();
    // 8 MiB per call, the same block written again and again, so the loop spends its time in
    // write() and not in preparing data.
    std::vector<char> block(size_t(8) << 20, 'x');
    const std::string path = (Folder() / "plain.bin").string();
    for (auto _ : state) {
        // O_TRUNC empties the file each time, so every iteration writes it anew. There is no
        // fsync: the time is that of write() handing the bytes to the kernel.
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        for (int64_t done = 0; done < total;) {
            // The last block is cut to what remains: 20,000,000 bytes would go out as 8,388,608,
            // 8,388,608 and 3,222,784.
            const size_t n = size_t(std::min<int64_t>(int64_t(block.size()), total - done));
            if (::write(fd, block.data(), n) != ssize_t(n)) state.SkipWithError("write failed");
            // Advances by the bytes asked for, so the loop ends even when writes fail; the error
            // is already recorded in state.
            done += int64_t(n);
        }
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * total);
}

void BM_LoadCache(benchmark::State& state) {
    // Must come before the loop, as this call also creates load.kvc when no earlier benchmark has.
    const int64_t total = CacheFileBytes();
    // A separate object, so loading leaves the one from Cached() untouched. It is reused: from the
    // second iteration on it has already loaded the file once.
    auto* reader = new Korvane(false);
    for (auto _ : state) {
        if (!reader->LoadCache(FilePath("load.kvc"))) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * total);
    reader->DeleteThis();
}

// Reads the file into memory the caller owns, as a load must.
void BM_ReadSameBytes(benchmark::State& state) {
    const int64_t total = CacheFileBytes();
    const std::string path = (Folder() / "load.kvc").string();
    for (auto _ : state) {
        // Allocated inside the loop, so the cost of fresh memory counts as it does for a load. new
        // char[] without an initialiser leaves the bytes unset, which avoids a pass of zeroing.
        std::unique_ptr<char[]> memory(new char[size_t(total)]);
        const int fd = ::open(path.c_str(), O_RDONLY);
        for (int64_t done = 0; done < total;) {
            // read() may return fewer bytes than asked; done advances by what came and the next
            // call continues from there.
            const ssize_t n = ::read(fd, memory.get() + done, size_t(std::min<int64_t>(8 << 20, total - done)));
            if (n <= 0) break;
            done += n;
        }
        ::close(fd);
        benchmark::DoNotOptimize(memory.get());
    }
    state.SetBytesProcessed(state.iterations() * total);
}

// Wall time is used because work on other threads would not show in the main thread's CPU time.
// main refers to these benchmarks by function name in strings, so a rename has to be made in both
// places.
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SaveCache)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ReadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("cache file of %d meshes: %.0f MB\n", kMeshes, CacheFileBytes() / 1e6);
    // The first benchmark's time is divided by the second's: with write() at 800 ms, a save may
    // take up to 1200 ms.
    reporter.AtMost("SaveCache / write() of the same bytes", "BM_SaveCache", "BM_WriteSameBytes", 1.5);
    reporter.AtMost("LoadCache / read() of the same bytes", "BM_LoadCache", "BM_ReadSameBytes", 1.5);
    benchmark::Shutdown();
    // Comes last, since CacheFileBytes() above may still need the folder if a filter left out the
    // benchmarks that call it.
    std::filesystem::remove_all(Folder());
    return 0;
}
