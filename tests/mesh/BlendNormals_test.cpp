// Blends of meshes whose corners name other normal ids, as sequences from exporters that write
// only each frame's distinct normals are: per face corner when the faces agree, recomputed from
// the blended positions when some quads are split the other way.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CornerNormalsReference.h"
#include "tests/support/MeshBuilders.h"
#include "tests/support/MeshCompare.h"
#include "mesh/BlendMeshes.h"

using korvane::BlendCornerNormals;
using korvane::BlendMeshes;
using korvane::BlendResult;
using korvane::MeshMatch;
using korvane::RecomputeNormals;

namespace {

void ExpectNear(const Point3& actual, const Point3& expected, const std::string& where) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-6f) << where << " component " << k;
}

Point3 Unit(Point3 p) {
    return p / p.Length();
}

Mesh Triangle(Point3 p0, Point3 p1, Point3 p2) {
    Mesh m = TestMesh(3, 1);
    m.verts[0] = p0, m.verts[1] = p1, m.verts[2] = p2;
    m.faces[0].setVerts(0, 1, 2);
    return m;
}

// Gives every corner of every face the normal id; values are the block's normals.
void SetNormals(Mesh& m, std::initializer_list<Point3> values, int id, int normalFaces) {
    MeshNormalSpec* normalSpec = m.SpecifyNormals();
    normalSpec->SetNumNormals(int(values.size()));
    int i = 0;
    for (const Point3& v : values) normalSpec->Normal(i++) = v;
    normalSpec->SetNumFaces(normalFaces);
    for (int f = 0; f < normalFaces; ++f)
        normalSpec->Face(f) = MeshNormalFace{{id, id, id}, MeshNormalFace::kSpecified};
}

constexpr int kNoBlock = -1000;  // the side has no normal block at all
constexpr int kNoNormalFace =
    -1001;  // the side's block has normals but no normal face for the face

// One triangle, A facing +Z, B facing +X; A's block holds two normals and B's one, so the counts
// differ. Every corner of the face names the row's id on each side.
TEST(BlendCornerNormals, EachCornerIsTheNormalisedBlendOfItsTwoNormals) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Point3 blendedFace = Unit(Point3(1, -1, 1));  // of the triangle half-way from A to B
    struct Case {
        const char* name;
        int idA;
        Point3 normalA;
        int idB;
        Point3 normalB;
        float t;
        bool collapsing;  // B mirrors A, so the blend at 0.5 is a point
        bool specified;
        Point3 expected;
    };
    const Case cases[] = {
        {"both sides give a normal",
         0,
         {0, 0, 1},
         0,
         {1, 0, 0},
         0.25f,
         false,
         true,
         Unit({0.25f, 0, 0.75f})},
        {"at t = 0 A's normal, normalised",
         0,
         {0, 0, 2},
         0,
         {1, 0, 0},
         0.0f,
         false,
         true,
         {0, 0, 1}},
        {"at t = 1 B's normal, normalised",
         0,
         {0, 0, 1},
         0,
         {0, 3, 0},
         1.0f,
         false,
         true,
         {0, 1, 0}},
        {"A's corner without a normal (-1) stands in A's face normal",
         -1,
         {},
         0,
         {0, 1, 0},
         0.5f,
         false,
         true,
         Unit({0, 0.5f, 0.5f})},
        {"A's id past its normals counts as none",
         7,
         {},
         0,
         {0, 1, 0},
         0.5f,
         false,
         true,
         Unit({0, 0.5f, 0.5f})},
        {"B's id below -1 counts as none",
         0,
         {0, 1, 0},
         -5,
         {},
         0.5f,
         false,
         true,
         Unit({0.5f, 0.5f, 0})},
        {"A without a normal block",
         kNoBlock,
         {},
         0,
         {0, 1, 0},
         0.5f,
         false,
         true,
         Unit({0, 0.5f, 0.5f})},
        {"A's block without a normal face for the face",
         kNoNormalFace,
         {},
         0,
         {0, 1, 0},
         0.5f,
         false,
         true,
         Unit({0, 0.5f, 0.5f})},
        {"neither side gives a normal: the corner stays unspecified",
         -1,
         {},
         3,
         {},
         0.5f,
         false,
         false,
         {}},
        {"opposite normals half-way take the blended face's normal",
         0,
         {0, 0, 1},
         0,
         {0, 0, -1},
         0.5f,
         false,
         true,
         blendedFace},
        {"zero normals on both sides take the blended face's normal",
         0,
         {},
         0,
         {},
         0.5f,
         false,
         true,
         blendedFace},
        {"a NaN normal takes the blended face's normal",
         0,
         {nan, 0, 0},
         0,
         {1, 0, 0},
         0.5f,
         false,
         true,
         blendedFace},
        {"opposite normals on a face that collapses stay unspecified",
         0,
         {0, 0, 1},
         0,
         {0, 0, -1},
         0.5f,
         true,
         false,
         {}},
    };
    for (const Case& c : cases) {
        Mesh a = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        Mesh b = c.collapsing ? Triangle({0, 0, 0}, {-1, 0, 0}, {0, -1, 0})
                              : Triangle({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
        SetNormals(b, {c.normalB}, c.idB, 1);
        if (c.idA == kNoNormalFace) SetNormals(a, {{0, 0, 1}, {0, 0, 1}}, 0, 0);
        if (c.idA >= -1) SetNormals(a, {c.normalA, {9, 9, 9}}, c.idA, 1);
        Mesh out;
        ASSERT_EQ(BlendMeshes(a, b, c.t, out), BlendResult::NormalsPerCorner) << c.name;
        const MeshNormalSpec* normalSpec = out.GetSpecifiedNormals();
        ASSERT_NE(normalSpec, nullptr) << c.name;
        ExpectCornersAsBlended(a, b, c.t, out, c.name);
        ASSERT_EQ(normalSpec->GetNumFaces(), 1) << c.name;
        for (int k = 0; k < 3; ++k) {
            const std::string where = std::string(c.name) + ", corner " + std::to_string(k);
            Point3 n;
            ASSERT_EQ(CornerNormal(out, 0, k, n), c.specified) << where;
            if (c.specified) ExpectNear(n, c.expected, where);
        }
        EXPECT_EQ(normalSpec->faces[0].flags, c.specified ? MeshNormalFace::kSpecified : 0u) << c.name;
    }
}

// A grid of two triangles whose corners of one vertex carry different normals on each side (a
// hard edge in A, a smooth vertex in B): every corner gets its own blend.
TEST(BlendCornerNormals, CornersOfOneVertexBlendApart) {
    Mesh a = TestMesh(4, 2, 0.0f), b = TestMesh(4, 2, 1.0f);
    a.faces[0].setVerts(0, 1, 2), a.faces[1].setVerts(0, 2, 3);
    b.faces[0].setVerts(0, 1, 2), b.faces[1].setVerts(0, 2, 3);
    MeshNormalSpec* na = a.SpecifyNormals();
    na->SetNumNormals(2);
    na->Normal(0) = Point3(0, 0, 1), na->Normal(1) = Point3(0, 1, 0);
    na->SetNumFaces(2);
    na->Face(0) = MeshNormalFace{{0, 0, 0}, MeshNormalFace::kSpecified};
    na->Face(1) = MeshNormalFace{{1, 1, 1}, MeshNormalFace::kSpecified};
    MeshNormalSpec* nb = b.SpecifyNormals();
    nb->SetNumNormals(1);
    nb->Normal(0) = Point3(1, 0, 0);
    nb->SetNumFaces(2);
    nb->Face(0) = nb->Face(1) = MeshNormalFace{{0, 0, 0}, MeshNormalFace::kSpecified};
    Mesh out;
    ASSERT_EQ(BlendMeshes(a, b, 0.5f, out), BlendResult::NormalsPerCorner);
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k) {
            Point3 n, fromA, fromB;
            ASSERT_TRUE(CornerNormal(out, f, k, n));
            ASSERT_TRUE(CornerNormal(a, f, k, fromA) && CornerNormal(b, f, k, fromB));
            ExpectNear(n, Unit(fromA * 0.5f + fromB * 0.5f),
                       "face " + std::to_string(f) + " corner " + std::to_string(k));
        }
}

// Positions, colours and map channels do not depend on how the normals are blended.
TEST(BlendCornerNormals, EverythingButTheNormalsAsWithEqualCounts) {
    Mesh a = TestMesh(6, 4, 0.0f), b = TestMesh(6, 4, 3.0f);
    AddChannel(a, 0, 6, Point3(0.2f, 0.4f, 0.6f));
    AddChannel(b, 0, 6, Point3(0.6f, 0.8f, 1.0f));
    AddChannel(a, 1, 6, Point3(0.1f, 0.7f, 0));
    AddChannel(b, 1, 6, Point3(0.9f, 0.2f, 0));
    AddChannel(b, MAP_ALPHA, 6, Point3(0.5f, 0.5f, 0.5f));
    Mesh equalA = a, equalB = b;
    AddNormals(equalA, 6, Point3(0, 0, 1));
    AddNormals(equalB, 6, Point3(1, 0, 0));
    AddNormals(a, 6, Point3(0, 0, 1));
    AddNormals(b, 5, Point3(1, 0, 0));
    for (const float t : {0.0f, 0.3f, 1.0f}) {
        Mesh perCorner, elementwise;
        ASSERT_EQ(BlendMeshes(a, b, t, perCorner), BlendResult::NormalsPerCorner);
        ASSERT_EQ(BlendMeshes(equalA, equalB, t, elementwise), BlendResult::Blended);
        EXPECT_TRUE(SameBytes(perCorner.verts, elementwise.verts)) << t;
        EXPECT_TRUE(SameBytes(perCorner.faces, elementwise.faces)) << t;
        for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c)
            EXPECT_TRUE(SameChannel(perCorner, elementwise, c)) << "channel " << c << ", t = " << t;
    }
}

// A tent of two faces over four vertices with one normal per vertex in A; B splits the quad
// along the other diagonal, so A's layout is kept and its normals come from the blended faces.
// B is A scaled by 3, so the blend at 0.5 is A scaled by 2 and faces the same way.
TEST(RecomputeNormals, AsLayoutFromTheBlendedFaces) {
    Mesh a = TestMesh(4, 2), b = TestMesh(4, 2);
    a.verts[0] = Point3(0, 0, 0), a.verts[1] = Point3(1, 0, 0), a.verts[2] = Point3(1, 1, 1),
    a.verts[3] = Point3(0, 1, 0);
    SplitQuadBothWays(a, b, 0, 0, 1, 2, 3);
    for (int i = 0; i < 4; ++i) b.verts[i] = a.verts[i] * 3.0f;
    AddNormals(b, 3, Point3(0, 0, 1));

    struct Case {
        const char* name;
        int faceIds[2][3];
        int normals;
        Point3 expected[6];  // by normal id
    };
    const Point3 kept(0.5f, 0.5f, 0.5f);  // A's value of every normal
    const Point3 both = Unit({-1, -1, 2}), first = Unit({0, -1, 1}), second = Unit({-1, 0, 1});
    const Case cases[] = {
        {"one normal per vertex", {{0, 1, 2}, {0, 2, 3}}, 4, {both, first, both, second}},
        {"a normal no face names keeps A's value",
         {{0, 1, 2}, {0, 2, 3}},
         5,
         {both, first, both, second, kept}},
        {"ids -1 and out of range are skipped",
         {{0, -1, 2}, {0, 99, 3}},
         4,
         {both, kept, first, second}},
        {"one normal for the whole face", {{0, 0, 0}, {1, 1, 1}}, 2, {first, second}},
    };
    for (const Case& c : cases) {
        MeshNormalSpec* normalSpec = a.SpecifyNormals();
        normalSpec->SetNumNormals(c.normals);
        for (int i = 0; i < c.normals; ++i) normalSpec->Normal(i) = kept;
        normalSpec->SetNumFaces(2);
        for (int f = 0; f < 2; ++f)
            normalSpec->Face(f) = MeshNormalFace{{c.faceIds[f][0], c.faceIds[f][1], c.faceIds[f][2]},
                                           MeshNormalFace::kSpecified};
        Mesh out;
        ASSERT_EQ(BlendMeshes(a, b, 0.5f, out), BlendResult::NormalsRecomputed) << c.name;
        const MeshNormalSpec* result = out.GetSpecifiedNormals();
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_TRUE(SameBytes(result->faces, normalSpec->faces)) << c.name << ": A's layout";
        ASSERT_EQ(result->GetNumNormals(), c.normals) << c.name;
        for (int i = 0; i < c.normals; ++i)
            ExpectNear(result->normals[i], c.expected[i],
                       c.name + std::string(", normal ") + std::to_string(i));
    }
}

// The match of a pair whose quads are split otherwise, for faces no split can be made of.
const MeshMatch kResplit = [] {
    MeshMatch match;
    match.vertices = MeshMatch::Vertices::Resplit, match.normals = MeshMatch::Normals::Recomputed;
    return match;
}();

// Faces that say nothing of a direction leave A's normals as they are.
TEST(RecomputeNormals, DegenerateFacesKeepAsNormals) {
    struct Case {
        const char* name;
        Point3 p2;
        DWORD lastVertex;
        int normalFaces;
    };
    const Case cases[] = {
        {"a face of zero area", {2, 0, 0}, 2, 1},
        {"a face naming a vertex that does not exist", {0, 1, 0}, 7, 1},
        {"no normal face for the face", {0, 1, 0}, 2, 0},
    };
    for (const Case& c : cases) {
        Mesh a = Triangle({0, 0, 0}, {1, 0, 0}, c.p2);
        a.faces[0].v[2] = c.lastVertex;
        SetNormals(a, {{0.5f, 0.5f, 0.5f}}, 0, c.normalFaces);
        Mesh b = TestMesh(3, 1, 0.0f);
        b.verts = a.verts;
        Mesh out;
        ASSERT_EQ(BlendMeshes(a, b, kResplit, 0.5f, out), BlendResult::NormalsRecomputed) << c.name;
        EXPECT_TRUE(SameMesh(out, a)) << c.name;
    }
}

// Enough faces and normals for the sums to be split among blocks and ranges: each normal still
// gets every usable face that names it once (the mixed pair's blended faces have exact sums).
TEST(RecomputeNormals, SplitSumsAreThePlainSums) {
    struct Case {
        int normalFaces;  // of A
        const char* name;
    };
    for (const Case c : {Case{60000, "a normal face per face"}, Case{50000, "fewer normal faces than faces"}}) {
        auto [a, b] = MixedCornerPair(6000, 60000, 9000, 7000);
        a.GetSpecifiedNormals()->SetNumFaces(c.normalFaces);
        Mesh out;
        ASSERT_EQ(BlendMeshes(a, b, kResplit, 0.5f, out), BlendResult::NormalsRecomputed) << c.name;
        const MeshNormalSpec& layout = *a.GetSpecifiedNormals();
        std::vector<Point3> sums(9000);
        for (int f = 0; f < c.normalFaces; ++f)
            for (int k = 0; k < 3; ++k) {
                const int id = layout.faces[f].n[k];
                if (id < 0 || id >= 9000) continue;
                sums[id] += ReferenceAreaNormal(out, f);
            }
        const MeshNormalSpec& result = *out.GetSpecifiedNormals();
        EXPECT_TRUE(SameBytes(result.faces, layout.faces)) << c.name << ": A's layout";
        EXPECT_TRUE(SameBytes(out.faces, a.faces)) << c.name << ": A's faces";
        ASSERT_EQ(result.GetNumNormals(), 9000) << c.name;
        for (int i = 0; i < 9000; ++i) {
            Point3 expected = sums[i];
            if (!ReferenceUnit(expected)) expected = layout.normals[i];
            ExpectNear(result.normals[i], expected, std::string(c.name) + ", normal " + std::to_string(i));
        }
    }
}

// B's normals cannot be given to corners that are other vertices in B.
TEST(RecomputeNormals, AWithoutNormalsGetsNone) {
    Mesh a = TestMesh(4, 2, 0.0f), b = TestMesh(4, 2, 1.0f);
    SplitQuadBothWays(a, b, 0, 0, 1, 2, 3);
    AddNormals(b, 4, Point3(0, 0, 1));
    Mesh out;
    ASSERT_EQ(BlendMeshes(a, b, 0.5f, out), BlendResult::Blended);
    EXPECT_EQ(out.GetSpecifiedNormals(), nullptr);
}

}  // namespace
