// Blends split their work among the pool's threads; the output is the same to the byte whatever
// their number: equal normal counts, normals per corner (corners that agree on a pair of ids and
// corners that do not) and normals recomputed.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <string>

#include "CornerNormalsReference.h"
#include "tests/support/MeshBuilders.h"
#include "tests/support/MeshCompare.h"
#include "mesh/BlendMeshes.h"

using korvane::BlendMeshes;
using korvane::BlendResult;

namespace {

// A strip of faces over the vertices, A with one normal per vertex and B with one per vertex
// modulo a smaller count, as the benchmark's: every A id meets one B id.
std::pair<Mesh, Mesh> AgreeingCornerPair(int verts, int faces, int normalsB) {
    Mesh a = TestMesh(verts, faces, 0.0f), b = TestMesh(verts, faces, 1.0f);
    for (Mesh* m : {&a, &b}) {
        const int count = m == &a ? verts : normalsB;
        MeshNormalSpec* normalSpec = m->SpecifyNormals();
        normalSpec->SetNumNormals(count);
        for (int i = 0; i < count; ++i)
            normalSpec->Normal(i) = Point3(0, m == &a ? 0.0f : 1.0f, 1 + i * 1e-4f).Normalize();
        normalSpec->SetNumFaces(faces);
        for (int f = 0; f < faces; ++f) {
            const DWORD* v = m->faces[f].v;
            normalSpec->Face(f) = MeshNormalFace{{int(v[0]) % count, int(v[1]) % count, int(v[2]) % count},
                                           MeshNormalFace::kSpecified};
        }
    }
    return {std::move(a), std::move(b)};
}

TEST(BlendThreads, SameOutputOnAnyNumberOfThreads) {
    auto [mixedA, mixedB] = MixedCornerPair(6000, 60000, 9000, 7000);
    const auto [agreeingA, agreeingB] = AgreeingCornerPair(20000, 60000, 9000);
    Mesh resplitA = mixedA, resplitB = mixedB;
    SplitQuadBothWays(resplitA, resplitB, 1, 0, 1, 2, 3);
    // B's normals named by A's ids: blended normal i towards normal i.
    Mesh equalCounts = mixedB;
    equalCounts.GetSpecifiedNormals()->SetNumNormals(9000);
    equalCounts.GetSpecifiedNormals()->faces = mixedA.GetSpecifiedNormals()->faces;
    struct Case {
        const char* name;
        const Mesh &a, &b;
        BlendResult expected;
    };
    const Case cases[] = {
        {"equal normal counts", mixedA, equalCounts, BlendResult::Blended},
        {"per corner, corners that do not agree", mixedA, mixedB, BlendResult::NormalsPerCorner},
        {"per corner, corners that agree", agreeingA, agreeingB, BlendResult::NormalsPerCorner},
        {"recomputed", resplitA, resplitB, BlendResult::NormalsRecomputed},
    };
    for (const Case& c : cases) {
        Mesh oneThread;
        {
            tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            ASSERT_EQ(BlendMeshes(c.a, c.b, 0.3f, oneThread), c.expected) << c.name;
        }
        if (c.expected == BlendResult::NormalsPerCorner) ExpectCornersAsBlended(c.a, c.b, 0.3f, oneThread, c.name);
        for (const size_t threads : {2, 3, 8, 64}) {
            tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
            Mesh out;
            ASSERT_EQ(BlendMeshes(c.a, c.b, 0.3f, out), c.expected) << c.name;
            EXPECT_TRUE(SameMesh(out, oneThread)) << c.name << " on " << threads << " threads";
        }
    }
}

// The output may be one of the inputs: the blend reads A and B while it writes the output.
TEST(BlendThreads, OutputMayBeAnInput) {
    const auto [mixedA, mixedB] = MixedCornerPair(6000, 60000, 9000, 7000);
    Mesh a = mixedA, resplitB = mixedB;
    SplitQuadBothWays(a, resplitB, 1, 0, 1, 2, 3);
    Mesh b = mixedB;
    b.faces[1] = a.faces[1], b.faces[2] = a.faces[2];
    const Mesh* const seconds[] = {&b, &resplitB};
    for (const Mesh* second : seconds) {
        Mesh expected;
        const BlendResult result = BlendMeshes(a, *second, 0.4f, expected);
        Mesh intoA = a, intoB = *second;
        EXPECT_EQ(BlendMeshes(intoA, *second, 0.4f, intoA), result);
        EXPECT_TRUE(SameMesh(intoA, expected));
        EXPECT_EQ(BlendMeshes(a, intoB, 0.4f, intoB), result);
        EXPECT_TRUE(SameMesh(intoB, expected));
    }
}

}  // namespace
