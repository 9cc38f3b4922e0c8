/*
 * Checks CorrectAxes, which turns a mesh about X in quarter steps and scales its vertices in
 * place. Each test builds a small mesh, corrects it and compares the result with hand-written
 * values or with a copy taken beforehand. Vertices take both the turn and the factor, specified
 * normals the turn alone, while faces, normal faces and map channels must stay as they were.
 */
#include "mesh/CorrectAxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/MeshBuilders.h"
#include "tests/support/MeshCompare.h"

using korvane::CorrectAxes;

namespace {

// One vertex and one specified normal, with a colour and a map channel that must not move.
Mesh Probe(Point3 vertex, Point3 normal) {
    Mesh m = TestMesh(1, 1);
    m.verts[0] = vertex;
    // The face has to exist by now: AddNormals and AddChannel size their own face arrays from the
    // mesh's face count.
    AddNormals(m, 1, normal);
    AddChannel(m, 0, 1, Point3(0.1f, 0.2f, 0.3f));
    AddChannel(m, 1, 1, Point3(0.4f, 0.5f, 0.0f));
    return m;
}

TEST(CorrectAxes, QuarterTurnsAboutXAndScale) {
    struct Case {
        const char* name;
        int turns;
        float scale;
        Point3 vertex, normal;  // (1, 2, 3) and (4, 5, 6) after the correction
    };
    // One positive step maps (x, y, z) to (x, -z, y), so (1, 2, 3) becomes (1, -3, 2), and factor
    // 2 then gives (2, -6, 4). Steps count modulo 4 with either sign: -6 leaves -2, a half turn.
    const Case cases[] = {
        {"+1: +Y goes to +Z", 1, 1.0f, {1, -3, 2}, {4, -6, 5}},
        {"-1: +Y goes to -Z", -1, 1.0f, {1, 3, -2}, {4, 6, -5}},
        {"180 degrees: y and z negated", 2, 1.0f, {1, -2, -3}, {4, -5, -6}},
        {"three steps equal one back", 3, 1.0f, {1, 3, -2}, {4, 6, -5}},
        {"a full turn: no step", 4, 1.0f, {1, 2, 3}, {4, 5, 6}},
        {"5 is one step", 5, 1.0f, {1, -3, 2}, {4, -6, 5}},
        {"-6 is two negative steps", -6, 1.0f, {1, -2, -3}, {4, -5, -6}},
        {"normals are not scaled", 0, 2.0f, {2, 4, 6}, {4, 5, 6}},
        {"turn, then scale", 1, 2.0f, {2, -6, 4}, {4, -6, 5}},
        {"two back at half size", -2, 0.5f, {0.5f, -1, -1.5f}, {4, -5, -6}},
        {"no correction", 0, 1.0f, {1, 2, 3}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        Mesh m = Probe(Point3(1, 2, 3), Point3(4, 5, 6));
        const Mesh before = m;
        CorrectAxes(m, c.turns, c.scale);
        // Exact comparison works because quarter turns only swap and negate components, and the
        // factors 2 and 0.5 lose no bits here.
        EXPECT_EQ(m.verts[0], c.vertex) << c.name;
        EXPECT_EQ(m.GetSpecifiedNormals()->Normal(0), c.normal) << c.name;
        EXPECT_TRUE(SameBytes(m.faces, before.faces)) << c.name;
        EXPECT_TRUE(SameBytes(m.GetSpecifiedNormals()->faces, before.GetSpecifiedNormals()->faces)) << c.name;
        for (int channel : {0, 1}) EXPECT_TRUE(SameChannel(m, before, channel)) << c.name << " channel " << channel;
    }
}

TEST(CorrectAxes, MinusOneUndoesPlusOne) {
    Mesh m = Probe(Point3(0.1f, -7.25f, 1e-3f), Point3(0.3f, 0.4f, -0.5f));
    const Mesh before = m;
    CorrectAxes(m, 1, 1.0f);
    // Without this check, a correction that did nothing would pass the round trip.
    EXPECT_FALSE(SameMesh(m, before));
    CorrectAxes(m, -1, 1.0f);
    EXPECT_TRUE(SameMesh(m, before));
}

// No correction leaves every bit: odd values, a negative zero, a denormal, infinity, NaN.
TEST(CorrectAxes, NoCorrectionIsBitIdentical) {
    const float odd[] = {0.1f, -0.0f, std::numeric_limits<float>::denorm_min(), 3.4e38f,
                         std::numeric_limits<float>::infinity(), std::nanf("7")};
    Mesh probe = TestMesh(2, 1);
    probe.verts[0] = Point3(odd[0], odd[1], odd[2]);
    probe.verts[1] = Point3(odd[3], odd[4], odd[5]);
    AddNormals(probe, 2, Point3(odd[5], odd[1], odd[0]));
    for (const int turns : {0, 4, -4, 8}) {
        Mesh m = probe;
        CorrectAxes(m, turns, 1.0f);
        // Comparing floats with == would not do here: NaN differs from itself, and -0.0 equals
        // 0.0.
        EXPECT_TRUE(SameMesh(m, probe)) << "turns " << turns;
    }
}

TEST(CorrectAxes, MeshWithoutSpecifiedNormals) {
    Mesh m = TestMesh(3, 1);
    CorrectAxes(m, 1, 2.0f);
    // The correction must not create a normal block where the mesh had none.
    EXPECT_EQ(m.GetSpecifiedNormals(), nullptr);
    EXPECT_EQ(m.verts[2], Point3(4, -4, 4));  // (2, 2, 2) turned to (2, -2, 2), then doubled
}

}  // namespace
