// Blends whose normal counts differ share one output normal among the corners of one pair of
// normal ids, and every corner still resolves to its own blend bit for bit: over the frames of
// an exporter-shaped OBJ sequence and over a mesh with every kind of corner mixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "CornerNormalsReference.h"
#include "tests/support/MeshBuilders.h"
#include "importers/obj/ObjReader.h"
#include "mesh/BlendMeshes.h"
#include "tests/support/ExporterFixtures.h"

using korvane::BlendMeshes;
using korvane::BlendResult;

namespace {

Mesh ReadObj(const ExporterFixture& frame) {
    importers::ObjReader reader(frame.file.bytes, importers::ImportOptions{});
    importers::CallbackInterrupter progress(nullptr);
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

void MixedCornersAt(const Mesh& a, const Mesh& b, const std::string& size) {
    for (const float t : {0.0f, 0.5f, 0.7f, 1.0f}) {
        Mesh out;
        ASSERT_EQ(BlendMeshes(a, b, t, out), BlendResult::NormalsPerCorner) << size << ", t = " << t;
        ExpectCornersAsBlended(a, b, t, out, size + ", t = " + std::to_string(t));
        // Blending into the output of an earlier blend gives the same normals.
        Mesh again = out;
        ASSERT_EQ(BlendMeshes(a, b, t, again), BlendResult::NormalsPerCorner) << size << ", t = " << t;
        EXPECT_TRUE(again.GetSpecifiedNormals()->normals == out.GetSpecifiedNormals()->normals)
            << size << ", t = " << t;
    }
}

// Corners name valid ids (often several B ids for one A id), -1, ids out of range, opposite
// normals (zero-length blends at 0.5), and some faces have no normal face on one side or are
// degenerate. Enough faces for the blend to split them among threads, and ids few or many for
// their ranges, so that corners reach both their own block's ids and other blocks'.
TEST(SharedCornerNormals, MixedCornersResolveAsPerCorner) {
    struct Case {
        int verts, faces, normalsA, normalsB;
    };
    for (const Case c : {Case{600, 6000, 40, 25}, Case{6000, 60000, 40, 25}, Case{6000, 60000, 9000, 7000}}) {
        const auto [a, b] = MixedCornerPair(c.verts, c.faces, c.normalsA, c.normalsB);
        const std::string size = std::to_string(c.faces) + " faces, " + std::to_string(c.normalsA) + " normals";
        MixedCornersAt(a, b, size);
        // A side without any normal block.
        Mesh plain = TestMesh(c.verts, c.faces, 0.0f);
        plain.verts = a.verts, plain.faces = a.faces;
        Mesh out;
        ASSERT_EQ(BlendMeshes(plain, b, 0.5f, out), BlendResult::NormalsPerCorner);
        ExpectCornersAsBlended(plain, b, 0.5f, out, size + ", A without normals");
        ASSERT_EQ(BlendMeshes(a, plain, 0.5f, out), BlendResult::NormalsPerCorner);
        ExpectCornersAsBlended(a, plain, 0.5f, out, size + ", B without normals");
    }
}

}  // namespace
