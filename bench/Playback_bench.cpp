// Playback of a fully cached sequence of 2 M-triangle meshes: one build per frame (the host asks
// for the validity at each new frame) against copying the mesh into the output, and the validity
// check when nothing changed, with a small and a large mesh.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <string>

#include "bench/TargetReport.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "tests/support/KorvaneTestAccess.h"

namespace {

constexpr int kFiles = 4;

// A grid-like mesh of 2 faces per vertex with specified normals and texture coordinates, as the
// OBJ importer delivers it.
Mesh* MakeMesh(int verts, float offset) {
    const int faces = 2 * verts;
    auto* m = new Mesh();
    m->setNumVerts(verts);
    m->setNumFaces(faces);
    MeshNormalSpec* normals = m->SpecifyNormals();
    normals->SetNumNormals(verts);
    normals->SetNumFaces(faces);
    m->setMapSupport(1, true);
    m->setNumMapVerts(1, verts);
    m->setNumMapFaces(1, faces);
    tbb::parallel_for(0, verts, [&](int i) {
        m->verts[i] = Point3(float(i % 1000), offset, float(i / 1000));
        normals->Normal(i) = Point3(0, 0, 1);
        m->mapVerts(1)[i] = Point3(0.5f, 0.5f, 0);
    });
    tbb::parallel_for(0, faces, [&](int f) {
        const DWORD a = DWORD(f / 2), b = DWORD((f / 2 + 1) % verts), c = DWORD((f / 2 + 1000) % verts);
        m->faces[f].setVerts(a, b, c);
        m->faces[f].setEdgeVisFlags(true, true, true);
        normals->Face(f) = MeshNormalFace{{int(a), int(b), int(c)}, MeshNormalFace::kSpecified};
        m->mapFaces(1)[f].setTVerts(a, b, c);
    });
    return m;
}

// An object whose kFiles files are all in its cache; made once per size.
Korvane& CachedObject(int verts) {
    static int instance = 0;
    SetResourceInstance(&instance);
    GetCOREInterface()->SetQuietMode(true);
    auto* k = new Korvane(false);
    std::vector<std::wstring> paths;
    for (int i = 0; i < kFiles; ++i) paths.push_back(L"/nowhere/frame000" + std::to_wstring(i + 1) + L".obj");
    Access::Sequence(*k).SetList(paths[0], paths);
    for (int i = 0; i < kFiles; ++i) Access::Cache(*k).PutMesh(i, MakeMesh(verts, float(i)));
    return *k;
}

Korvane& Large() {
    static Korvane& k = CachedObject(1'000'000);
    return k;
}
Korvane& Small() {
    static Korvane& k = CachedObject(100);
    return k;
}

void CopyMesh(benchmark::State& state) {
    Korvane& k = Large();
    Mesh out = *Access::State(k).CachedMesh(0);
    int i = 0;
    for (auto _ : state) {
        out = *Access::State(k).CachedMesh(++i % kFiles);
        benchmark::DoNotOptimize(out.verts.data());
    }
}

// Each iteration is the next frame: a new file, built from the cache.
void BuildPerFrame(benchmark::State& state) {
    Korvane& k = Large();
    int frame = 0;
    k.ObjectValidity(0);
    for (auto _ : state) k.ObjectValidity(TimeValue(++frame % kFiles) * GetTicksPerFrame());
    if (k.mesh.getNumFaces() != 2'000'000) state.SkipWithError("the build showed no cached mesh");
}

void UnchangedValidity(benchmark::State& state, Korvane& k) {
    const TimeValue t = 2 * GetTicksPerFrame();
    k.ObjectValidity(t);
    for (auto _ : state) benchmark::DoNotOptimize(k.ObjectValidity(t));
}
void UnchangedSmall(benchmark::State& state) { UnchangedValidity(state, Small()); }
void UnchangedLarge(benchmark::State& state) { UnchangedValidity(state, Large()); }

BENCHMARK(CopyMesh)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BuildPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(UnchangedSmall)->Unit(benchmark::kNanosecond)->MinTime(0.5);
BENCHMARK(UnchangedLarge)->Unit(benchmark::kNanosecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("%d cached meshes of 1 M vertices / 2 M triangles with normals and UVs\n", kFiles);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.AtMost("build per frame / copy of the mesh", "BuildPerFrame", "CopyMesh", 1.3);
    reporter.NanosecondsAtMost("ObjectValidity, nothing changed, 100 vertices", "UnchangedSmall", 1000);
    reporter.NanosecondsAtMost("ObjectValidity, nothing changed, 1 M vertices", "UnchangedLarge", 1000);
    reporter.AtMost("ObjectValidity unchanged, large / small mesh", "UnchangedLarge", "UnchangedSmall", 1.5);
    benchmark::Shutdown();
    return 0;
}
