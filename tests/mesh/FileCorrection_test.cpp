#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "MeshBuilders.h"
#include "MeshCompare.h"
#include "tests/object/TestObject.h"
#include "tests/sequence/TestFiles.h"

namespace {

// The entries' corrections come from an object file list, one line per case.
class FileCorrectionTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        obj = new Korvane(false);
        obj->sequence.supportedExtensions = {L"obj"};
    }
    void TearDown() override {
        obj->DeleteThis();
        ObjectTest::TearDown();
    }
    void Link(const std::string& lines, int expectedEntries) {
        folder.Write("list.ofl", lines);
        std::wstring name = folder.Wide("list.ofl");
        obj->sequence.Resolve(name);
        ASSERT_EQ(obj->sequence.Count(), expectedEntries);
    }
    // One vertex and one specified normal, with a colour and a map channel that must not move.
    static Mesh Probe(Point3 vertex, Point3 normal) {
        Mesh m = TestMesh(1, 1);
        m.verts[0] = vertex;
        AddNormals(m, 1, normal);
        AddChannel(m, 0, 1, Point3(0.1f, 0.2f, 0.3f));
        AddChannel(m, 1, 1, Point3(0.4f, 0.5f, 0.0f));
        return m;
    }
    TempFolder folder;
    Korvane* obj = nullptr;
};

TEST_F(FileCorrectionTest, QuarterTurnsAboutXAndScale) {
    struct Case {
        const char* line;
        Point3 vertex, normal;  // (1, 2, 3) and (4, 5, 6) after the correction
    };
    const Case cases[] = {
        {"a.obj|+", {1, -3, 2}, {4, -6, 5}},             // +Y goes to +Z
        {"a.obj|-", {1, 3, -2}, {4, 6, -5}},             // +Y goes to -Z
        {"a.obj|++", {1, -2, -3}, {4, -5, -6}},          // 180 degrees: y and z negated
        {"a.obj|+++", {1, 3, -2}, {4, 6, -5}},           // three steps equal one back
        {"a.obj|++++", {1, 2, 3}, {4, 5, 6}},            // a full turn: no step
        {"a.obj|+++++", {1, -3, 2}, {4, -6, 5}},         // 5 is one step
        {"a.obj|------", {1, -2, -3}, {4, -5, -6}},      // -6 is two negative steps
        {"a.obj||2", {2, 4, 6}, {4, 5, 6}},              // normals are not scaled
        {"a.obj|+|2", {2, -6, 4}, {4, -6, 5}},
        {"a.obj|--|0.5", {0.5f, -1, -1.5f}, {4, -5, -6}},
        {"a.obj", {1, 2, 3}, {4, 5, 6}},
    };
    std::string lines;
    for (const Case& c : cases) lines += std::string(c.line) + "\n";
    Link(lines, static_cast<int>(std::size(cases)));

    for (int i = 0; i < obj->sequence.Count(); ++i) {
        Mesh m = Probe(Point3(1, 2, 3), Point3(4, 5, 6));
        const Mesh before = m;
        obj->ApplyFileCorrection(i, &m);
        EXPECT_EQ(m.verts[0], cases[i].vertex) << cases[i].line;
        EXPECT_EQ(m.GetSpecifiedNormals()->Normal(0), cases[i].normal) << cases[i].line;
        EXPECT_TRUE(SameBytes(m.faces, before.faces)) << cases[i].line;
        EXPECT_TRUE(SameBytes(m.GetSpecifiedNormals()->faces, before.GetSpecifiedNormals()->faces)) << cases[i].line;
        for (int c : {0, 1}) EXPECT_TRUE(SameChannel(m, before, c)) << cases[i].line << " channel " << c;
    }
}

TEST_F(FileCorrectionTest, MinusOneUndoesPlusOne) {
    Link("a.obj|+\na.obj|-\n", 2);
    Mesh m = Probe(Point3(0.1f, -7.25f, 1e-3f), Point3(0.3f, 0.4f, -0.5f));
    const Mesh before = m;
    obj->ApplyFileCorrection(0, &m);
    EXPECT_FALSE(SameMesh(m, before));
    obj->ApplyFileCorrection(1, &m);
    EXPECT_TRUE(SameMesh(m, before));
}

// No correction leaves every bit: odd values, a negative zero, a denormal, infinity, NaN.
TEST_F(FileCorrectionTest, NoCorrectionIsBitIdentical) {
    Link("a.obj\na.obj||1\na.obj||1.0\na.obj|++++|1\n", 4);
    const float odd[] = {0.1f, -0.0f, std::numeric_limits<float>::denorm_min(), 3.4e38f,
                         std::numeric_limits<float>::infinity(), std::nanf("7")};
    Mesh probe = TestMesh(2, 1);
    probe.verts[0] = Point3(odd[0], odd[1], odd[2]);
    probe.verts[1] = Point3(odd[3], odd[4], odd[5]);
    AddNormals(probe, 2, Point3(odd[5], odd[1], odd[0]));
    for (const int index : {0, 1, 2, 3, -99, -1, 4, 1000}) {
        Mesh m = probe;
        obj->ApplyFileCorrection(index, &m);
        EXPECT_TRUE(SameMesh(m, probe)) << "index " << index;
    }
}

// An index outside the list reads as no turn and factor 1, however the entries are corrected.
TEST_F(FileCorrectionTest, IndexOutsideTheSequenceChangesNothing) {
    Link("a.obj|+|2\nb.obj|--|3\n", 2);
    for (const int index : {-99, -1, 2, 3}) {
        Mesh m = Probe(Point3(1, 2, 3), Point3(4, 5, 6));
        const Mesh before = m;
        obj->ApplyFileCorrection(index, &m);
        EXPECT_TRUE(SameMesh(m, before)) << "index " << index;
    }
}

TEST_F(FileCorrectionTest, NoMeshIsNoWork) {
    Link("a.obj|+|2\n", 1);
    obj->ApplyFileCorrection(0, nullptr);
}

TEST_F(FileCorrectionTest, MeshWithoutSpecifiedNormals) {
    Link("a.obj|+|2\n", 1);
    Mesh m = TestMesh(3, 1);
    obj->ApplyFileCorrection(0, &m);
    EXPECT_EQ(m.GetSpecifiedNormals(), nullptr);
    EXPECT_EQ(m.verts[2], Point3(4, -4, 4));  // (2, 2, 2) turned to (2, -2, 2), then doubled
}

}  // namespace
