// Which pairs of meshes blend and how their normals do: faces that name the same vertices, or
// quads split along the other diagonal, blend; renumbered vertices do not, whatever the counts
// say. The corners' normal ids, not the normal counts, choose between normal i towards normal i
// and the per-corner blend. With the two small OBJ pairs that showed both faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CornerNormalsReference.h"
#include "importers/obj/ObjReader.h"
#include "mesh/BlendMeshes.h"
#include "mesh/BlendPair.h"
#include "tests/support/MeshBuilders.h"

using korvane::BlendMeshes;
using korvane::BlendPair;
using korvane::BlendResult;
using korvane::MatchMeshes;
using korvane::MeshMatch;
using korvane::RefusalText;
using korvane::SpecifiedNormalCount;

namespace {

using Vertices = MeshMatch::Vertices;
using Normals = MeshMatch::Normals;
using Corners = std::vector<std::vector<DWORD>>;

// verts vertices and one face per entry of corners.
Mesh FacesOver(int verts, const Corners& corners) {
    Mesh m = TestMesh(verts, int(corners.size()));
    for (size_t f = 0; f < corners.size(); ++f)
        m.faces[f].setVerts(corners[f][0], corners[f][1], corners[f][2]);
    return m;
}

TEST(MatchMeshes, WhichFacesCorrespond) {
    struct Case {
        const char* name;
        int vertsB;
        Corners a, b;
        Vertices expected;
        const wchar_t* text;
    };
    const Corners quad = {{0, 1, 2}, {0, 2, 3}}, strip = {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}, {3, 4, 5}};
    const Case cases[] = {
        {"the same faces", 6, strip, strip, Vertices::Same, L""},
        {"a quad split along the other diagonal", 4, quad, {{0, 1, 3}, {1, 2, 3}}, Vertices::Resplit, L""},
        {"the other diagonal with other first corners", 4, quad, {{1, 2, 3}, {3, 0, 1}}, Vertices::Resplit, L""},
        {"two quads of a strip split otherwise", 6, strip, {{0, 1, 3}, {1, 2, 3}, {3, 2, 5}, {2, 4, 5}},
         Vertices::Resplit, L""},
        // The square listed in another vertex order: index for index the same quad.
        {"renumbered vertices", 4, quad, {{2, 3, 0}, {2, 0, 1}}, Vertices::FacesDiffer, L"faces differ from face 0"},
        {"a triangle with another first corner", 4, quad, {{1, 2, 0}, {0, 2, 3}}, Vertices::FacesDiffer,
         L"faces differ from face 0"},
        {"the two triangles swapped", 4, quad, {{0, 2, 3}, {0, 1, 2}}, Vertices::FacesDiffer,
         L"faces differ from face 0"},
        {"the other diagonal facing the other way", 4, quad, {{0, 3, 1}, {1, 3, 2}}, Vertices::FacesDiffer,
         L"faces differ from face 0"},
        {"a quad of the same vertices in another order", 6, strip, {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}, {2, 5, 4}},
         Vertices::FacesDiffer, L"faces differ from face 3"},
        {"the last face alone", 6, strip, {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}, {3, 5, 4}}, Vertices::FacesDiffer,
         L"faces differ from face 3"},
        {"a split quad, then a face that differs", 6, strip, {{0, 1, 3}, {1, 2, 3}, {3, 2, 4}, {3, 4, 1}},
         Vertices::FacesDiffer, L"faces differ from face 3"},
        {"triangles sharing two edges", 4, {{0, 1, 2}, {2, 1, 0}}, {{0, 1, 3}, {3, 1, 0}}, Vertices::FacesDiffer,
         L"faces differ from face 0"},
        {"a degenerate triangle", 4, {{0, 0, 1}, {0, 2, 3}}, {{0, 1, 3}, {1, 2, 3}}, Vertices::FacesDiffer,
         L"faces differ from face 0"},
        {"vertex counts differ", 5, quad, quad, Vertices::CountsDiffer, L"vertex counts differ 4/5"},
        {"face counts differ", 4, quad, {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}}, Vertices::FaceCountsDiffer,
         L"face counts differ 2/3"},
        {"no faces", 4, {}, {}, Vertices::Same, L""},
    };
    for (const Case& c : cases) {
        const int vertsA = c.expected == Vertices::CountsDiffer ? 4 : c.vertsB;
        const MeshMatch match = MatchMeshes(FacesOver(vertsA, c.a), FacesOver(c.vertsB, c.b));
        EXPECT_EQ(match.vertices, c.expected) << c.name;
        EXPECT_EQ(match.Blends(), std::wstring(c.text).empty()) << c.name;
        EXPECT_EQ(RefusalText(match), c.text) << c.name;
    }
}

TEST(MatchMeshes, CornersNotCountsChooseTheNormalBlend) {
    constexpr int kNone = -1;
    struct Case {
        const char* name;
        int normalsA, normalsB;
        bool resplit;
        int otherIdAt;   // a corner of B naming another id, or kNone
        int facesOfB;    // normal faces of B
        Normals expected;
    };
    const Case cases[] = {
        {"no normals", kNone, kNone, false, kNone, 0, Normals::ById},
        {"equal counts, the same id at every corner", 4, 4, false, kNone, 2, Normals::ById},
        {"equal counts, another id at one corner", 4, 4, false, 5, 2, Normals::PerCorner},
        {"equal counts, a normal face fewer", 4, 4, false, kNone, 1, Normals::PerCorner},
        {"counts differ", 4, 3, false, kNone, 2, Normals::PerCorner},
        {"normals in A only", 4, kNone, false, kNone, 0, Normals::PerCorner},
        {"normals in B only", kNone, 4, false, kNone, 2, Normals::PerCorner},
        {"a quad split otherwise", 4, 4, true, kNone, 2, Normals::Recomputed},
        {"a quad split otherwise, no normals in A", kNone, 4, true, kNone, 2, Normals::ById},
    };
    for (const Case& c : cases) {
        Mesh a = FacesOver(4, {{0, 1, 2}, {0, 2, 3}}), b = a;
        if (c.resplit) SplitQuadBothWays(a, b, 0, 0, 1, 2, 3);
        if (c.normalsA != kNone) AddNormals(a, c.normalsA, Point3(0, 0, 1));
        if (c.normalsB != kNone) {
            AddNormals(b, c.normalsB, Point3(1, 0, 0));
            b.GetSpecifiedNormals()->SetNumFaces(c.facesOfB);
            if (c.otherIdAt != kNone) b.GetSpecifiedNormals()->Face(c.otherIdAt / 3).n[c.otherIdAt % 3] = 3;
        }
        const MeshMatch match = MatchMeshes(a, b);
        ASSERT_TRUE(match.Blends()) << c.name;
        EXPECT_EQ(match.normals, c.expected) << c.name;
    }
}

Mesh ReadObj(const std::string& text) {
    importers::ObjReader reader(text, importers::ImportOptions{});
    importers::CallbackInterrupter progress(nullptr);
    Mesh mesh;
    EXPECT_TRUE(reader.Scan(progress) && reader.Read(mesh, {}, progress)) << text;
    return mesh;
}

Point3 UnitFaceNormal(const Mesh& m, int f) {
    const Point3& p = m.verts[m.faces[f].v[0]];
    return CrossProd(m.verts[m.faces[f].v[1]] - p, m.verts[m.faces[f].v[2]] - p).Normalize();
}

// A strip of three quads folding up at its second edge; both frames write two normals, but the
// middle quad names the other one in the second. Half-way the middle quad is tilted 22.5 degrees
// and its corners' normals must tilt with it, not keep normal 1 of the first frame.
TEST(MatchMeshes, FoldingStripWithEqualNormalCountsBlendsPerCorner) {
    const Mesh a = ReadObj(
        "v 0 0 0\nv 0 0 1\nv 1 0 0\nv 1 0 1\nv 2 0 0\nv 2 0 1\nv 2.7071 0.7071 0\nv 2.7071 0.7071 1\n"
        "vn 0 1 0\nvn -0.7071 0.7071 0\nf 1//1 2//1 4//1 3//1\nf 3//1 4//1 6//1 5//1\nf 5//2 6//2 8//2 7//2\n");
    const Mesh b = ReadObj(
        "v 0 0 0\nv 0 0 1\nv 1 0 0\nv 1 0 1\nv 1.7071 0.7071 0\nv 1.7071 0.7071 1\nv 2.4142 1.4142 0\n"
        "v 2.4142 1.4142 1\nvn 0 1 0\nvn -0.7071 0.7071 0\nf 1//1 2//1 4//1 3//1\nf 3//2 4//2 6//2 5//2\n"
        "f 5//2 6//2 8//2 7//2\n");
    ASSERT_EQ(a.getNumFaces(), 6);
    ASSERT_EQ(SpecifiedNormalCount(a), SpecifiedNormalCount(b));
    Mesh out;
    ASSERT_EQ(BlendMeshes(a, b, 0.5f, out), BlendResult::NormalsPerCorner);
    ExpectCornersAsBlended(a, b, 0.5f, out, "folding strip");
    for (int f = 0; f < out.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k) {
            Point3 n;
            ASSERT_TRUE(CornerNormal(out, f, k, n));
            // Each quad of the half frame is flat, and its corners' normals face as it does.
            EXPECT_GT(DotProd(n, UnitFaceNormal(out, f)), 0.99999f) << "face " << f << " corner " << k;
        }
    Point3 before, half;
    ASSERT_TRUE(CornerNormal(a, 2, 0, before) && CornerNormal(out, 2, 0, half));
    EXPECT_NEAR(DotProd(before, half), std::cos(22.5f * 3.14159265f / 180.0f), 1e-4f)
        << "the middle quad's normal turns by half the fold";
}

// The unit square with its vertices listed in another order: the same vertex count,
// but vertex i is another corner in each file, so a blend would collapse the square.
TEST(MatchMeshes, RenumberedSquareSnaps) {
    const Mesh a = ReadObj("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n");
    const Mesh b = ReadObj("v 1 1 0\nv 0 1 0\nv 0 0 0\nv 1 0 0\nf 3 4 1\nf 3 1 2\n");
    const MeshMatch match = MatchMeshes(a, b);
    EXPECT_FALSE(match.Blends());
    EXPECT_EQ(RefusalText(match), L"faces differ from face 0");
    Mesh out = TestMesh(1, 0, 9.0f);
    EXPECT_EQ(BlendMeshes(a, b, 0.5f, out), BlendResult::Refused);
    EXPECT_EQ(out.getNumVerts(), 1) << "a refused blend leaves the output";
}

// A pair is matched once while its meshes stay as they are, also when blends go back and forth
// between neighbouring pairs; a change of faces is matched again.
TEST(BlendPair, MatchesAPairOnceWhileItsMeshesStay) {
    Mesh m0 = FacesOver(4, {{0, 1, 2}, {0, 2, 3}}), m1 = m0, m2 = m0;
    BlendPair pairs;
    bool anew = false;
    EXPECT_TRUE(pairs.Match(m0, m1, anew).Blends());
    EXPECT_TRUE(anew);
    pairs.Match(m1, m2, anew);
    EXPECT_TRUE(anew);
    for (int i = 0; i < 3; ++i) {
        pairs.Match(m0, m1, anew);
        EXPECT_FALSE(anew);
        pairs.Match(m1, m2, anew);
        EXPECT_FALSE(anew);
    }
    m2.faces[1].setVerts(3, 2, 0);
    m2.InvalidateTopologyCache();
    const MeshMatch& changed = pairs.Match(m1, m2, anew);
    EXPECT_TRUE(anew);
    EXPECT_EQ(changed.vertices, Vertices::FacesDiffer);
    EXPECT_EQ(pairs.Last().vertices, Vertices::FacesDiffer);
    Mesh grown = m1;  // a copy is another mesh, matched anew
    pairs.Match(m0, grown, anew);
    EXPECT_TRUE(anew);
}

}  // namespace
