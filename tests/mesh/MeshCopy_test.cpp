// Whole-mesh copies: small meshes are copied array by array, large ones in chunks over the
// thread pool; either way the copy is the source to the byte, whatever the destination held.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "tests/support/MeshBuilders.h"
#include "tests/support/MeshCompare.h"

namespace {

// Every attribute set, each element its own value; sizes off the chunk boundaries.
Mesh FullMesh(int verts, float base) {
    Mesh m = TestMesh(verts, 2 * verts + 1, base);
    AddNormals(m, verts, Point3(0, 0, 1));
    m.GetSpecifiedNormals()->Normal(verts - 1) = Point3(base, 1, 0);
    AddChannel(m, 0, verts, Point3(0.5f, base, 0));
    AddChannel(m, 1, verts / 2 + 3, Point3(base, 0.25f, 0));
    AddChannel(m, MAP_ALPHA, 7, Point3(1, 1, 1));
    m.mapVerts(1)[verts / 2] = Point3(base, base, base);
    return m;
}

struct CopyCase {
    std::string name;
    int verts;                           // of the source: 1 000 is copied serially, 300 001 in chunks
    std::function<Mesh()> destination;  // what the destination held before
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class MeshCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(MeshCopyTest, AssignmentAndConstructionGiveTheSourceToTheByte) {
    const Mesh source = FullMesh(GetParam().verts, 3.0f);
    Mesh assigned = GetParam().destination();
    assigned = source;
    EXPECT_TRUE(SameMesh(assigned, source));
    const Mesh constructed(source);
    EXPECT_TRUE(SameMesh(constructed, source));
}

// A copy that leaves arrays unfilled sizes them as the source's and copies the rest; filling
// them from the source then gives the source to the byte.
TEST_P(MeshCopyTest, UnfilledArraysAreSizedAndTheRestCopied) {
    const Mesh source = FullMesh(GetParam().verts, 3.0f);
    source.getBoundingBox();  // cached: the copy must not keep it for vertices it leaves
    UnfilledArrays unfilled;
    unfilled.verts = unfilled.faces = unfilled.normals = unfilled.normalFaces = true;
    unfilled.mapVerts[1 + NUM_HIDDENMAPS] = unfilled.mapVerts[MAP_ALPHA + NUM_HIDDENMAPS] = true;
    Mesh copy = GetParam().destination();
    copy.CopyUnfilled(source, unfilled);

    const MeshNormalSpec* sourceNormals = source.GetSpecifiedNormals();
    MeshNormalSpec* normals = copy.GetSpecifiedNormals();
    ASSERT_NE(normals, nullptr);
    ASSERT_EQ(copy.verts.size(), source.verts.size());
    ASSERT_EQ(copy.faces.size(), source.faces.size());
    ASSERT_EQ(normals->normals.size(), sourceNormals->normals.size());
    ASSERT_EQ(normals->faces.size(), sourceNormals->faces.size());
    for (const int c : {1, MAP_ALPHA}) ASSERT_EQ(copy.getNumMapVerts(c), source.getNumMapVerts(c)) << c;
    for (Point3& p : copy.verts) p = Point3(7, 7, 7);
    EXPECT_EQ(copy.getBoundingBox().pmax, Point3(7, 7, 7)) << "bounds of the vertices written";

    copy.verts = source.verts, copy.faces = source.faces;
    normals->normals = sourceNormals->normals, normals->faces = sourceNormals->faces;
    for (const int c : {1, MAP_ALPHA})
        std::copy_n(source.mapVerts(c), source.getNumMapVerts(c), copy.mapVerts(c));
    EXPECT_TRUE(SameMesh(copy, source));
}

const CopyCase kCases[] = {
    {"SmallIntoEmpty", 1000, [] { return Mesh(); }},
    {"LargeIntoEmpty", 300001, [] { return Mesh(); }},
    {"LargeIntoMemoryInUse", 300001, [] { return FullMesh(300001, 9.0f); }},
    {"LargeIntoASmallerMesh", 300001, [] { return FullMesh(1000, 9.0f); }},
    {"SmallIntoALargerMesh", 1000, [] { return FullMesh(300001, 9.0f); }},
    {"LargeOverMoreChannels", 300001,
     [] {
         Mesh m = FullMesh(2000, 9.0f);
         AddChannel(m, 40, 10, Point3(1, 0, 0));
         return m;
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, MeshCopyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(MeshCopy, DropsNormalsTheSourceDoesNotHave) {
    Mesh source = TestMesh(300001, 600003);
    Mesh destination = FullMesh(300001, 1.0f);
    destination = source;
    EXPECT_EQ(destination.GetSpecifiedNormals(), nullptr);
    EXPECT_TRUE(SameMesh(destination, source));
}

TEST(MeshCopy, SelfAssignmentKeepsTheMesh) {
    Mesh m = FullMesh(300001, 2.0f);
    const Mesh before = m;
    Mesh& alias = m;
    m = alias;
    EXPECT_TRUE(SameMesh(m, before));
}

}  // namespace
