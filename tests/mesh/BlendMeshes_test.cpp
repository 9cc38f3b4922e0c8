/*
 * Checks how BlendMeshes mixes two meshes at a factor t: positions, specified normals, map
 * channels and colour channels. The tests build a pair of meshes, usually from tables of cases,
 * blend them into the fixture's out and compare that with A, B or computed values. Mesh A is the
 * pattern throughout: the output keeps its faces, and where a map or colour channel of A cannot be
 * matched with B's, A's values stay. Colours differ in that a missing side counts as white. The
 * last test calls BlendColorChannel directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/support/MeshBuilders.h"
#include "tests/support/MeshCompare.h"
#include "mesh/BlendMeshes.h"

using korvane::BlendColorChannel;
using korvane::BlendMeshes;
using korvane::BlendResult;

namespace {

// out lives as long as the test, so in the table-driven tests a blend writes over the result of
// the case before, and anything left from it would show.
class BlendMeshesTest : public ::testing::Test {
protected:
    // Blends a and b at t into out and checks that neither source changed.
    bool Blend(const Mesh& a, const Mesh& b, float t) { return BlendAs(a, b, t) != BlendResult::Refused; }
    BlendResult BlendAs(const Mesh& a, const Mesh& b, float t) {
        // Full copies taken before the call, so that a write into either source is noticed in
        // every test that blends through the fixture.
        const Mesh aBefore = a, bBefore = b;
        const BlendResult result = BlendMeshes(a, b, t, out);
        EXPECT_TRUE(SameMesh(a, aBefore));
        EXPECT_TRUE(SameMesh(b, bBefore));
        return result;
    }
    Mesh out;
};

// The tolerance is absolute, 1e-6 per component; where names the case, since most callers run in
// loops.
void ExpectNear(const Point3& actual, const Point3& expected, const std::string& where) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-6f) << where << " component " << k;
}

// Differs from 0 on purpose: with 0 AddNormals is still called and adds a block without normals,
// with -1 it is not called at all.
constexpr int kNoNormals = -1;

// Only meshes whose faces name the same vertices blend; the normal counts and the ids the corners
// name decide how the normals are blended; channels and colours decide nothing.
TEST_F(BlendMeshesTest, TopologyTest) {
    using R = BlendResult;
    // Each side is given by its vertex, face and normal counts; expected is the result BlendMeshes
    // must report.
    struct Case {
        const char* name;
        int vertsA, facesA, normalsA;
        int vertsB, facesB, normalsB;
        BlendResult expected;
    };
    const Case cases[] = {
        {"equal vertex counts, different faces", 4, 2, kNoNormals, 4, 5, kNoNormals, R::Refused},
        {"vertex counts differ", 4, 2, kNoNormals, 5, 2, kNoNormals, R::Refused},
        {"vertex counts differ, normal counts too", 4, 2, 4, 5, 2, 3, R::Refused},
        {"equal normal counts, different faces", 4, 2, 4, 4, 5, 4, R::Refused},
        {"equal normal counts, the same ids at every corner", 4, 2, 4, 4, 2, 4, R::Blended},
        {"specified normals in A only", 4, 2, 4, 4, 2, kNoNormals, R::NormalsPerCorner},
        {"specified normals in B only", 4, 2, kNoNormals, 4, 2, 4, R::NormalsPerCorner},
        {"normal counts differ", 4, 2, 4, 4, 2, 3, R::NormalsPerCorner},
        {"normal counts and faces differ", 4, 2, 4, 4, 5, 3, R::Refused},
        {"neither has specified normals", 4, 2, kNoNormals, 4, 2, kNoNormals, R::Blended},
        {"an empty normal block counts as none", 4, 2, 0, 4, 2, kNoNormals, R::Blended},
        {"both empty", 0, 0, kNoNormals, 0, 0, kNoNormals, R::Blended},
    };
    for (const Case& c : cases) {
        Mesh a = TestMesh(c.vertsA, c.facesA, 0.0f);
        Mesh b = TestMesh(c.vertsB, c.facesB, 10.0f);
        if (c.normalsA != kNoNormals) AddNormals(a, c.normalsA, Point3(0, 0, 1));
        if (c.normalsB != kNoNormals) AddNormals(b, c.normalsB, Point3(1, 0, 0));
        // A mesh unlike both sources, so that a refused blend which cleared or partly filled the
        // output would differ from before.
        out = TestMesh(1, 0, 99.0f);
        const Mesh before = out;

        EXPECT_EQ(BlendAs(a, b, 0.5f), c.expected) << c.name;
        if (c.expected == R::Refused) {
            EXPECT_TRUE(SameMesh(out, before)) << c.name << ": a refused blend leaves the output";
            continue;
        }
        EXPECT_TRUE(SameBytes(out.faces, a.faces)) << c.name << ": the output carries A's faces";
        // Per corner, a side's missing normals are stood in for, so the output has normals.
        EXPECT_EQ(out.GetSpecifiedNormals() != nullptr,
                  a.GetSpecifiedNormals() != nullptr || c.expected == R::NormalsPerCorner)
            << c.name;
        for (int i = 0; i < c.vertsA; ++i) ExpectNear(out.verts[i], (a.verts[i] + b.verts[i]) * 0.5f, c.name);
    }
}

// The blended normal keeps its shortened length: at t = 0.25, (0, 0, 1) and (1, 0, 0) give (0.25,
// 0, 0.75), about 0.79 long. Callers get plain linear interpolation and cannot count on unit
// normals.
TEST_F(BlendMeshesTest, PositionsAndNormalsBlendPerComponentWithoutRenormalising) {
    Mesh a = TestMesh(6, 4, 0.0f), b = TestMesh(6, 4, 10.0f);
    AddNormals(a, 6, Point3(0, 0, 1));
    AddNormals(b, 6, Point3(1, 0, 0));
    for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const std::string where = "t = " + std::to_string(t);
        ASSERT_TRUE(Blend(a, b, t)) << where;
        for (int i = 0; i < 6; ++i) {
            ExpectNear(out.verts[i], a.verts[i] * (1.0f - t) + b.verts[i] * t, where);
            ExpectNear(out.GetSpecifiedNormals()->Normal(i), Point3(t, 0, 1.0f - t), where);
        }
    }
}

// Values such as 0.1f and 7.3f have no exact binary form, so a formula that rounds at t = 0 would
// be caught.
TEST_F(BlendMeshesTest, AtZeroTheOutputIsABitForBit) {
    Mesh a = TestMesh(5, 3, 0.1f), b = TestMesh(5, 3, 7.3f);
    AddNormals(a, 5, Point3(0.3f, 0.1f, 0.7f));
    AddNormals(b, 5, Point3(1, 0, 0));
    AddChannel(a, 1, 5, Point3(0.1f, 0.7f, 0));
    AddChannel(b, 1, 5, Point3(0.9f, 0.2f, 0));
    // These colours lie inside [0, 1]. Values outside would be clamped even at t = 0, and the
    // output would then differ from A.
    AddChannel(a, 0, 5, Point3(0.3f, 0.6f, 0.9f));
    AddChannel(b, 0, 5, Point3(0.0f, 0.1f, 0.2f));
    ASSERT_TRUE(Blend(a, b, 0.0f));
    EXPECT_TRUE(SameMesh(out, a));
}

// Channels 1 to 99 blend when A has map vertices and B the same number; map faces stay A's.
TEST_F(BlendMeshesTest, MapChannels) {
    // A count of 0 means the mesh does not get the channel.
    struct Case {
        int channel, countA, countB;
        bool blended;
    };
    const Case cases[] = {
        {1, 500, 480, false},
        {2, 8, 8, true},
        {3, 8, 0, false},
        {4, 0, 8, false},
        {50, 6, 10, false},
        {99, 3, 3, true},
    };
    Mesh a = TestMesh(4, 600, 0.0f), b = TestMesh(4, 600, 1.0f);
    // All the channels go onto one pair of meshes, so a single blend also shows that they do not
    // disturb each other.
    for (const Case& c : cases) {
        if (c.countA) AddChannel(a, c.channel, c.countA, Point3(0.2f, 0.4f, 0.0f));
        if (c.countB) AddChannel(b, c.channel, c.countB, Point3(0.6f, 0.8f, 1.0f));
        if (c.countB) b.mapFaces(c.channel)[0].setTVerts(1, 1, 1);  // B's faces never reach the output
    }
    ASSERT_TRUE(Blend(a, b, 0.5f));
    for (const Case& c : cases) {
        const std::string where = "channel " + std::to_string(c.channel);
        // The count is A's in every case. Channel 4, which only B carries, therefore has no map
        // vertices in the output.
        ASSERT_EQ(out.getNumMapVerts(c.channel), c.countA) << where;
        if (!c.blended) {
            EXPECT_TRUE(SameChannel(out, a, c.channel)) << where << " keeps A's values";
            continue;
        }
        // Halfway between A's and B's values: (0.2 + 0.6) / 2 = 0.4, (0.4 + 0.8) / 2 = 0.6 and (0
        // + 1) / 2 = 0.5.
        for (int i = 0; i < c.countA; ++i) ExpectNear(out.mapVerts(c.channel)[i], Point3(0.4f, 0.6f, 0.5f), where);
        ASSERT_EQ(out.getNumMapFaces(c.channel), a.getNumMapFaces(c.channel)) << where;
        EXPECT_EQ(0, std::memcmp(out.mapFaces(c.channel), a.mapFaces(c.channel),
                                 a.getNumMapFaces(c.channel) * sizeof(TVFace)))
            << where;
    }
}

// The vertex colours (channel 0), illumination (-1) and alpha (-2) follow one rule: a side
// without colours counts as white, and the result is clamped to [0, 1].
TEST_F(BlendMeshesTest, ColourChannels) {
    const Point3 white(1, 1, 1);
    // A count of 0 leaves that side without the channel, and its value is then not used.
    struct Case {
        const char* name;
        int countA;
        Point3 valueA;
        int countB;
        Point3 valueB;
        float t;
        int expectedCount;  // colours in the output
        Point3 expected;    // every colour of the output
    };
    // White stands in for the missing side: only B, black, at t = 0.25 gives 1 * 0.75 + 0 * 0.25 =
    // 0.75, and only A, black, gives 0 * 0.75 + 1 * 0.25 = 0.25. Clamping belongs to the blend, so
    // where the counts differ and nothing is blended, A's 2.0 stays as it is.
    const Case cases[] = {
        {"both carry colours", 4, {0.2f, 0.4f, 0.6f}, 4, {0.6f, 0.8f, 1.0f}, 0.5f, 4, {0.4f, 0.6f, 0.8f}},
        {"only B at t = 0 comes out white", 0, {}, 6, {0.2f, 0.3f, 0.4f}, 0.0f, 6, white},
        {"only B fades from white", 0, {}, 6, {0, 0, 0}, 0.25f, 6, {0.75f, 0.75f, 0.75f}},
        {"only B at t = 1", 0, {}, 6, {0.2f, 0.3f, 0.4f}, 1.0f, 6, {0.2f, 0.3f, 0.4f}},
        {"only A fades to white", 4, {0, 0, 0}, 0, {}, 0.25f, 4, {0.25f, 0.25f, 0.25f}},
        {"only A at t = 1 comes out white", 4, {0.3f, 0.2f, 0.1f}, 0, {}, 1.0f, 4, white},
        {"A outside [0, 1] is clamped at t = 0", 4, {2.0f, -1.0f, 0.5f}, 4, {0, 0, 0}, 0.0f, 4, {1.0f, 0.0f, 0.5f}},
        {"B outside [0, 1] is clamped at t = 1", 4, {0.5f, 0.5f, 0.5f}, 4, {3.0f, -3.0f, 0.5f}, 1.0f, 4, {1.0f, 0.0f, 0.5f}},
        {"only A outside [0, 1] is clamped", 4, {-2.0f, 5.0f, 0.5f}, 0, {}, 0.0f, 4, {0.0f, 1.0f, 0.5f}},
        {"a component that is not a number comes out 0", 4, {std::nanf(""), 0.5f, 0.5f}, 4, {0.5f, 0.5f, 0.5f}, 0.5f, 4,
         {0.0f, 0.5f, 0.5f}},
        {"neither carries colours", 0, {}, 0, {}, 0.5f, 0, {}},
        // Different counts: no common elements to blend, so the channel stays as A has it.
        {"B has more colours than A", 4, {2.0f, 0.5f, 0.5f}, 6, {0, 0, 0}, 0.5f, 4, {2.0f, 0.5f, 0.5f}},
        {"B has fewer colours than A", 6, {0.5f, 0.5f, 0.5f}, 4, {0, 0, 0}, 0.5f, 6, {0.5f, 0.5f, 0.5f}},
    };
    for (const int channel : {VERTEX_COLOR_CHANNEL, MAP_SHADING, MAP_ALPHA}) {
        for (const Case& c : cases) {
            const std::string where = std::string(c.name) + ", channel " + std::to_string(channel);
            Mesh a = TestMesh(4, 3, 0.0f), b = TestMesh(4, 3, 1.0f);
            if (c.countA) AddChannel(a, channel, c.countA, c.valueA);
            if (c.countB) AddChannel(b, channel, c.countB, c.valueB);
            ASSERT_TRUE(Blend(a, b, c.t)) << where;
            ASSERT_EQ(out.getNumMapVerts(channel), c.expectedCount) << where;
            for (int i = 0; i < c.expectedCount; ++i) ExpectNear(out.mapVerts(channel)[i], c.expected, where);
            // A has no colour faces to pass on here, so the output takes B's. That works because
            // the two meshes have equally many faces.
            if (c.countA == 0 && c.countB != 0) {
                ASSERT_EQ(out.getNumMapFaces(channel), out.getNumFaces()) << where << ": one colour face per face";
                EXPECT_EQ(0, std::memcmp(out.mapFaces(channel), b.mapFaces(channel), out.getNumFaces() * sizeof(TVFace)))
                    << where << ": the colour faces are B's";
            }
        }
    }
}

// B carries colours on fewer faces than it has: its colour faces cannot cover A's, so the output
// gets none rather than a copy read past B's array.
TEST_F(BlendMeshesTest, ColourFacesOfBThatDoNotCoverAsFaces) {
    for (const int channel : {VERTEX_COLOR_CHANNEL, MAP_SHADING, MAP_ALPHA}) {
        Mesh a = TestMesh(4, 5, 0.0f), b = TestMesh(4, 5, 1.0f);
        AddChannel(b, channel, 4, Point3(0.5f, 0.5f, 0.5f));
        // B keeps five faces but has only two colour faces. A has no colours, so B's colour faces
        // are the only ones the output could use.
        b.setNumMapFaces(channel, 2, true);
        // The blend as a whole still succeeds; only the colour channel is dropped.
        ASSERT_TRUE(Blend(a, b, 0.5f));
        EXPECT_EQ(out.getNumMapVerts(channel), 0) << "channel " << channel;
    }
}

TEST_F(BlendMeshesTest, BlendColorChannelIgnoresOtherChannels) {
    Mesh a = TestMesh(4, 3, 0.0f), b = TestMesh(4, 3, 1.0f);
    AddChannel(a, 1, 4, Point3(2, 2, 2));
    AddChannel(b, 1, 4, Point3(0, 0, 0));
    // BlendColorChannel works on an output that is already filled, so it starts as a copy of A.
    // Channel 1 is a map channel: blending its 2 with B's 0 would give 1, and so would clamping
    // A's value, so either would change the copy.
    out = a;
    BlendColorChannel(a, b, 1, 0.5f, out);
    EXPECT_TRUE(SameMesh(out, a));
}

}  // namespace
