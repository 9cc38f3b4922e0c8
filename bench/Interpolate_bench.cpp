// Sub-frame blending of two grids of 2 M vertices / 4 M faces with specified normals, map
// channel 1 and vertex colours, against copying mesh A alone (the blend writes every array of
// its output once, copying what it keeps of A and computing the rest),
// and the blend's scaling from one processor to all of them. Also the blends of a B whose corners
// name other normals, as exporters that write only each frame's distinct normals make them: per
// corner when the faces agree, recomputed when B splits every third quad along its other
// diagonal. The pair is matched once, before the timing, as the object keeps its match.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "bench/TargetReport.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "resources/ResourceStrings.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::BlendResult;

namespace {

constexpr int kColumns = 1000, kRows = 2000;
constexpr int kVerts = kColumns * kRows;
constexpr int kQuads = (kColumns - 1) * (kRows - 1);
constexpr int kFaces = 2 * kQuads;

// Every attribute the blend touches, each element its own value; normalCount normals, named by
// the corners of each vertex's faces in turn; resplit: every third quad split the other way.
Mesh MakeMesh(float offset, int normalCount = kVerts, bool resplit = false) {
    Mesh m;
    m.setNumVerts(kVerts);
    m.setNumFaces(kFaces);
    MeshNormalSpec* normals = m.SpecifyNormals();
    normals->SetNumNormals(normalCount);
    normals->SetNumFaces(kFaces);
    for (int c : {0, 1}) {
        m.setMapSupport(c, true);
        m.setNumMapVerts(c, kVerts);
        m.setNumMapFaces(c, kFaces);
    }
    tbb::parallel_for(0, kVerts, [&](int i) {
        m.verts[i] = Point3(i * 0.001f + offset, offset, -i * 0.002f);
        m.mapVerts(0)[i] = Point3(0.5f, offset * 0.1f, 0.25f);
        m.mapVerts(1)[i] = Point3(i * 1e-6f, offset, 0);
    });
    tbb::parallel_for(0, normalCount, [&](int i) { normals->Normal(i) = Point3(0, offset, 1 + i * 1e-7f).Normalize(); });
    tbb::parallel_for(0, kQuads, [&](int q) {
        const DWORD w = DWORD(q / (kColumns - 1) * kColumns + q % (kColumns - 1)), x = w + 1,
                    y = w + 1 + kColumns, z = w + kColumns;
        const DWORD corners[2][3] = {{w, x, y}, {w, y, z}}, other[2][3] = {{w, x, z}, {x, y, z}};
        for (int k = 0; k < 2; ++k) {
            const DWORD* v = resplit && q % 3 == 0 ? other[k] : corners[k];
            const int f = 2 * q + k, n = normalCount;
            m.faces[f].setVerts(v[0], v[1], v[2]);
            normals->Face(f) =
                MeshNormalFace{{int(v[0]) % n, int(v[1]) % n, int(v[2]) % n}, MeshNormalFace::kSpecified};
            for (int ch : {0, 1}) m.mapFaces(ch)[f].setTVerts(v[0], v[1], v[2]);
        }
    });
    return m;
}

struct Pair {
    Mesh a = MakeMesh(0.0f), b = MakeMesh(1.0f);
    // About half as many normals as vertices, as the exporters' distinct normals of a smooth grid.
    Mesh distinctNormals = MakeMesh(1.0f, kVerts * 9 / 20);
    Mesh resplit = MakeMesh(1.0f, kVerts * 9 / 20, true);
    Korvane* object = [] {
        static int instance = 0;
        SetResourceInstance(&instance);
        GetCOREInterface()->SetQuietMode(true);
        return new Korvane(false);
    }();
};

Pair& Meshes() {
    static Pair* pair = new Pair();
    return *pair;
}

// The output mesh is assigned once before timing, so both measure copies into memory in use.
void CopyA(benchmark::State& state) {
    Pair& p = Meshes();
    p.object->mesh = p.a;
    for (auto _ : state) {
        p.object->mesh = p.a;
        benchmark::DoNotOptimize(p.object->mesh.verts.data());
    }
}

void Interpolate(benchmark::State& state) {
    Pair& p = Meshes();
    tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, size_t(state.range(0)));
    Access::Fraction(*p.object) = 0.5f;
    p.object->mesh = p.a;
    Access::Interpolate(*p.object, p.a, p.b);  // matches the pair
    for (auto _ : state)
        if (!Access::Interpolate(*p.object, p.a, p.b)) state.SkipWithError("topology refused");
}

// The corners name other normals: the blend goes per corner (faces agree) or recomputes A's
// normals (quads split otherwise).
void InterpolateNormalCountsDiffer(benchmark::State& state) {
    Pair& p = Meshes();
    const bool resplit = state.range(0) != 0;
    const Mesh& b = resplit ? p.resplit : p.distinctNormals;
    const BlendResult expected = resplit ? BlendResult::NormalsRecomputed : BlendResult::NormalsPerCorner;
    Access::Fraction(*p.object) = 0.5f;
    p.object->mesh = p.a;
    Access::Interpolate(*p.object, p.a, b);
    for (auto _ : state) {
        if (!Access::Interpolate(*p.object, p.a, b)) state.SkipWithError("topology refused");
        if (Access::State(*p.object).LastBlend() != expected) state.SkipWithError("another normal blend than expected");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The peer's and the blends' repetitions take turns, so that load from other work on the
    // machine falls on both alike; each figure is the median of its repetitions. A flag given on
    // the command line comes later and wins.
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int argCount = int(args.size());
    benchmark::Initialize(&argCount, args.data());
    const int all = tbb::info::default_concurrency();
    std::printf("meshes of %d vertices / %d faces, processors available: %d\n", kVerts, kFaces, all);
    auto timed = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);
    };
    timed(benchmark::RegisterBenchmark("CopyA", CopyA));
    std::set<int> counts = {1, 2, 4, 8, all};
    for (int n : counts)
        if (n <= all) timed(benchmark::RegisterBenchmark("Interpolate", Interpolate)->Arg(n));
    for (int resplit : {0, 1})
        timed(benchmark::RegisterBenchmark("InterpolateNormalCountsDiffer", InterpolateNormalCountsDiffer)->Arg(resplit));
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string allName = "Interpolate/" + std::to_string(all);
    reporter.AtMost("Interpolate (" + std::to_string(all) + " processors) / copy of A", allName, "CopyA", 2.0);
    reporter.AtMost("Interpolate, normals per corner / copy of A", "InterpolateNormalCountsDiffer/0", "CopyA", 1.6);
    reporter.AtMost("Interpolate, normals recomputed / copy of A", "InterpolateNormalCountsDiffer/1", "CopyA", 1.6);
    // Every pass of the blend, the copy of what it keeps of A among them, spreads over the pool.
    for (int n : counts)
        if (n > 1 && n <= all)
            std::printf("scaling: Interpolate on 1 / on %2d processors: %.2fx\n", n,
                        reporter.Seconds("Interpolate/1") / reporter.Seconds("Interpolate/" + std::to_string(n)));
    benchmark::Shutdown();
    return 0;
}
