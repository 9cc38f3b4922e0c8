// Blends whose normal counts differ share one output normal among the corners of one pair of
// normal ids, and every corner still resolves to its own blend bit for bit: over the frames of
// an exporter-shaped OBJ sequence and over a mesh with every kind of corner mixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "CornerNormalsReference.h"
#include "MeshBuilders.h"
#include "importers/obj/ObjReader.h"
#include "mesh/BlendMeshes.h"
#include "tests/support/ExporterFixtures.h"

namespace {

Mesh ReadObj(const ExporterFixture& frame) {
    importers::ObjReader reader(frame.file.bytes, importers::ImportOptions{});
    importers::ImportProgress progress(nullptr);
    Mesh mesh;
    EXPECT_TRUE(reader.Scan(progress) && reader.Read(mesh, {}, progress)) << frame.file.name;
    return mesh;
}

// The distinct (A id, B id) pairs the corners name: as many normals as sharing needs at most.
int DistinctPairs(const Mesh& a, const Mesh& b) {
    std::set<std::pair<int, int>> pairs;
    const MeshNormalSpec *na = a.GetSpecifiedNormals(), *nb = b.GetSpecifiedNormals();
    for (int f = 0; f < a.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k) pairs.insert({na->faces[f].n[k], nb->faces[f].n[k]});
    return int(pairs.size());
}

TEST(SharedCornerNormals, ExporterSequenceFramesShareAndResolvePerCorner) {
    const std::vector<ExporterFixture> sequence = ExporterObjSequence(4);
    std::vector<Mesh> frames;
    for (const ExporterFixture& frame : sequence) frames.push_back(ReadObj(frame));
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const Mesh &a = frames[i], &b = frames[i + 1];
        ASSERT_NE(a.GetSpecifiedNormals()->GetNumNormals(),
                  b.GetSpecifiedNormals()->GetNumNormals());
        for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            const std::string name = "frames " + std::to_string(i) + "/" + std::to_string(i + 1) +
                                     " at " + std::to_string(t);
            Mesh out;
            ASSERT_EQ(BlendMeshes(a, b, t, out), BlendResult::NormalsPerCorner) << name;
            ExpectCornersAsBlended(a, b, t, out, name);
            EXPECT_LE(out.GetSpecifiedNormals()->GetNumNormals(),
                      a.GetSpecifiedNormals()->GetNumNormals() + DistinctPairs(a, b))
                << name;
            EXPECT_LT(out.GetSpecifiedNormals()->GetNumNormals(), 3 * out.getNumFaces()) << name;
        }
    }
}

// A number from 0 to n - 1 that looks random and is the same on every run.
int Pick(uint32_t& state, int n) {
    state = state * 1664525u + 1013904223u;
    return int((state >> 8) % uint32_t(n));
}

// Enough faces for the blend to split them among threads; corners name valid ids (often several
// B ids for one A id), -1, ids out of range, opposite normals (zero-length blends at 0.5), and
// some faces have no normal face on one side or are degenerate.
TEST(SharedCornerNormals, MixedCornersResolveAsPerCorner) {
    constexpr int kVerts = 600, kFaces = 6000;
    Mesh a = TestMesh(kVerts, kFaces, 0.0f), b = TestMesh(kVerts, kFaces, 0.5f);
    uint32_t state = 7;
    for (int i = 0; i < kVerts; ++i) {
        a.verts[i] = Point3(float(Pick(state, 50)), float(Pick(state, 50)), float(Pick(state, 50)));
        b.verts[i] = a.verts[i] + Point3(0.5f, -0.25f, float(Pick(state, 3)));
    }
    for (int f = 0; f < kFaces; ++f) {
        const DWORD v0 = DWORD(Pick(state, kVerts)), v1 = DWORD(Pick(state, kVerts));
        const DWORD v2 = f % 97 == 0 ? v0 : DWORD(Pick(state, kVerts));  // some degenerate
        a.faces[f].setVerts(v0, v1, v2), b.faces[f].setVerts(v0, v1, v2);
    }
    const Point3 directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 0.6f, 0.8f}, {-1, 0, 0}};
    auto addNormals = [&](Mesh& m, int count, int normalFaces) {
        MeshNormalSpec* spec = m.SpecifyNormals();
        spec->SetNumNormals(count);
        for (int i = 0; i < count; ++i) spec->Normal(i) = directions[Pick(state, 5)];
        spec->SetNumFaces(normalFaces);
        for (int f = 0; f < normalFaces; ++f)
            for (int k = 0; k < 3; ++k) {
                const int roll = Pick(state, 20);
                const int id = roll == 0   ? -1
                               : roll == 1 ? count + Pick(state, 3)
                                           : Pick(state, count);
                spec->Face(f).SetNormalID(k, id);
            }
        for (int f = 0; f < normalFaces; ++f) spec->Face(f).flags = MeshNormalFace::kSpecified;
    };
    addNormals(a, 40, kFaces);
    addNormals(b, 25, kFaces - 300);
    for (const float t : {0.0f, 0.5f, 0.7f, 1.0f}) {
        Mesh out;
        ASSERT_EQ(BlendMeshes(a, b, t, out), BlendResult::NormalsPerCorner) << t;
        ExpectCornersAsBlended(a, b, t, out, "t = " + std::to_string(t));
        // Blending into the output of an earlier blend gives the same normals.
        Mesh again = out;
        ASSERT_EQ(BlendMeshes(a, b, t, again), BlendResult::NormalsPerCorner) << t;
        EXPECT_TRUE(again.GetSpecifiedNormals()->normals == out.GetSpecifiedNormals()->normals)
            << t;
    }
    // A side without any normal block.
    Mesh plain = TestMesh(kVerts, kFaces, 0.0f);
    plain.verts = a.verts, plain.faces = a.faces;
    Mesh out;
    ASSERT_EQ(BlendMeshes(plain, b, 0.5f, out), BlendResult::NormalsPerCorner);
    ExpectCornersAsBlended(plain, b, 0.5f, out, "A without normals");
    ASSERT_EQ(BlendMeshes(a, plain, 0.5f, out), BlendResult::NormalsPerCorner);
    ExpectCornersAsBlended(a, plain, 0.5f, out, "B without normals");
}

}  // namespace
