// The object corrects each imported mesh as its list entry says.
#include <gtest/gtest.h>

#include "tests/support/MeshBuilders.h"
#include "tests/support/MeshCompare.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestFiles.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::kNoFile;

namespace {

// The entries' corrections come from an object file list, one line per entry.
class FileCorrectionTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        obj = new Korvane(false);
        Access::Sequence(*obj).supportedExtensions =
            std::make_shared<std::vector<std::wstring>>(std::vector<std::wstring>{L"obj"});
    }
    void TearDown() override {
        obj->DeleteThis();
        ObjectTest::TearDown();
    }
    void Link(const std::string& lines, int expectedEntries) {
        folder.Write("list.ofl", lines);
        std::wstring name = folder.Wide("list.ofl");
        Access::Sequence(*obj).Resolve(name);
        ASSERT_EQ(obj->Sequence().Count(), expectedEntries);
    }
    TempFolder folder;
    Korvane* obj = nullptr;
};

TEST_F(FileCorrectionTest, EachEntryItsOwnCorrection) {
    Link("a.obj|+|2\nb.obj|--|0.5\nc.obj\n", 3);
    const Point3 expected[] = {{2, -6, 4}, {0.5f, -1, -1.5f}, {1, 2, 3}};
    for (int index = 0; index < 3; ++index) {
        Mesh m = TestMesh(1, 1);
        m.verts[0] = Point3(1, 2, 3);
        Access::ApplyFileCorrection(*obj, index, m);
        EXPECT_EQ(m.verts[0], expected[index]) << "index " << index;
    }
}

// An index outside the list reads as no turn and factor 1, however the entries are corrected.
TEST_F(FileCorrectionTest, IndexOutsideTheSequenceChangesNothing) {
    Link("a.obj|+|2\nb.obj|--|3\n", 2);
    for (const int index : {kNoFile, -1, 2, 3}) {
        Mesh m = TestMesh(2, 1, 1.0f);
        AddNormals(m, 2, Point3(4, 5, 6));
        const Mesh before = m;
        Access::ApplyFileCorrection(*obj, index, m);
        EXPECT_TRUE(SameMesh(m, before)) << "index " << index;
    }
}

// A file that gave an empty mesh stays empty: no vertex, normal or map channel is made for it.
TEST_F(FileCorrectionTest, AnEmptyMeshStaysEmpty) {
    Link("a.obj|+|2\n", 1);
    Mesh m;
    Access::ApplyFileCorrection(*obj, 0, m);
    EXPECT_TRUE(SameMesh(m, Mesh()));
    EXPECT_EQ(m.getNumVerts(), 0);
    EXPECT_EQ(m.getNumFaces(), 0);
}

}  // namespace
