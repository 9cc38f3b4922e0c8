// The object's bounding boxes, display, hit tests and creation with one click.
#include <gtest/gtest.h>

#include "host/MeshDisplay.h"
#include "host/ObjectCreation.h"
#include "object/KorvaneClassDesc.h"
#include "tests/support/RecordingGraphicsWindow.h"
#include "tests/support/TestObject.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::ImporterRecord;

namespace {

// Wide enough for the rounding of float sums such as 12.19, far below the differences the tests
// look for.
constexpr float kTol = 1e-4f;

void ExpectNear(const Point3& actual, const Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

// A quad of two triangles over [x0, x1] x [y0, y1] at height z.
Mesh Quad(float x0, float y0, float x1, float y1, float z = 0) {
    Mesh m;
    m.setNumVerts(4);
    m.verts[0] = {x0, y0, z};
    m.verts[1] = {x1, y0, z};
    m.verts[2] = {x1, y1, z};
    m.verts[3] = {x0, y1, z};
    m.setNumFaces(2);
    // Both faces use the diagonal from vertex 0 to vertex 2, so a point on it lies on two faces at
    // once; the hit test with abort relies on this.
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(0, 2, 3);
    return m;
}

class DisplayTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        object = new Korvane(false);
        node = GetCOREInterface()->GetScene().CreateObjectNode(object, L"Korvane");
    }
    // Gives the object a sequence of n names, /seq/a1000.obj and up. No files are made; the list
    // alone is put in place, with both indices at its start.
    void LinkFiles(int n) {
        std::vector<std::wstring> paths;
        for (int i = 0; i < n; ++i)
            paths.push_back(L"/seq/a" + std::to_wstring(1000 + i) + L".obj");
        Access::Sequence(*object).SetList(paths.front(), paths);
        Access::IndexA(*object) = Access::IndexB(*object) = 0;
    }
    void Set(ParamID id, int v) { object->pblock2->SetValue(id, 0, v); }
    // The pixel of a world point in the top view.
    static IPoint2 Pixel(float x, float y) {
        // The world origin is at pixel (100, 100), one unit is one pixel, and y is turned round
        // because pixels count downwards: (30, 30) becomes (130, 70). The casts drop fractions, so
        // 1.11 lands on column 101.
        return {static_cast<int>(100 + x), static_cast<int>(100 - y)};
    }

    Korvane* object = nullptr;
    INode* node = nullptr;
    RecordingView view;
};

TEST_F(DisplayTest, LocalBoxTakesInTheLoopPictogramBesideAMeshWithFaces) {
    Set(kParamOutOfRangeType, 0);
    LinkFiles(5);
    object->mesh = Quad(-3, -4, 2, 1, -1);
    Box3 box;
    object->GetLocalBoundBox(0, node, &view.view, box);
    ExpectNear(box.pmin, Point3(-3, -4, -1));
    // Mesh and icon are joined: the lower corner is the mesh's, the upper one comes from the
    // pictogram, which reaches past the mesh in x and y and lies at height 0, above the mesh at
    // -1.
    ExpectNear(box.pmax, Point3(12.19f, 7.67f, 0));
    EXPECT_EQ(Access::NodeHandle(*object), node->GetHandle());
}

TEST_F(DisplayTest, LocalBoxOfTheTripodIsACubeOfTheIconSize) {
    Set(kParamIconShowTripod, 1);
    LinkFiles(5);
    object->mesh = Quad(-3, -4, 2, 30, -1);
    Box3 box;
    object->GetLocalBoundBox(0, node, &view.view, box);
    ExpectNear(box.pmin, Point3(-3, -4, -1));
    // The tripod gives 20 in x and z, while the mesh reaches further in y and gives 30 there.
    ExpectNear(box.pmax, Point3(20, 30, 20));
}

TEST_F(DisplayTest, LocalBoxOfTheMonogramAndHoldPictogramWithoutGeometry) {
    Set(kParamOutOfRangeType, 2);
    LinkFiles(5);
    Box3 box;
    object->GetLocalBoundBox(0, node, &view.view, box);
    // The object's mesh has no geometry, so the box is the icon's alone: flat at height 0 and
    // starting at the pivot.
    ExpectNear(box.pmin, Point3(0, 0, 0));
    ExpectNear(box.pmax, Point3(16.7f, 18.57f, 0));
}

TEST_F(DisplayTest, WorldBoxContainsTheNodeEvenWhenTheMeshIsFarAway) {
    // With the icon off, nothing else is drawn at the pivot, so the node's position has to get
    // into the box by itself.
    Set(kParamShowIcon, 0);
    node->SetNodeTM(0, Matrix3::Translation(Point3(100, 50, -7)));
    object->mesh = Quad(1000, 1000, 1010, 1010, 1000);
    Box3 box;
    object->GetWorldBoundBox(0, node, &view.view, box);
    EXPECT_TRUE(box.Contains(Point3(100, 50, -7)));
    // The mesh's far corner moved by the node: (1010 + 100, 1010 + 50, 1000 - 7).
    EXPECT_TRUE(box.Contains(Point3(1110, 1060, 993)));
}

TEST_F(DisplayTest, DeadOrMissingViewGivesEmptyBoxesAndDrawsNothing) {
    object->mesh = Quad(0, 0, 10, 10);
    view.view.SetAlive(false);
    // A missing view and one that is no longer alive must behave alike: boxes stay empty, and
    // display and hit test return 0 without touching the window.
    for (ViewExp* v : {static_cast<ViewExp*>(nullptr), &view.view}) {
        Box3 box;
        object->GetLocalBoundBox(0, node, v, box);
        EXPECT_TRUE(box.IsEmpty());
        object->GetWorldBoundBox(0, node, v, box);
        EXPECT_TRUE(box.IsEmpty());
        EXPECT_EQ(object->Display(0, node, v, 0), 0);
        IPoint2 p = Pixel(5, 5);
        EXPECT_EQ(object->HitTest(0, node, POINT_RGN, 0, 0, &p, v), 0);
    }
    EXPECT_TRUE(view.gw.drawn.empty());
}

TEST_F(DisplayTest, LegacyDisplayRendersTheMeshUnderTheNodeTransformThenTheIcon) {
    node->SetNodeTM(0, Matrix3::Translation(Point3(5, 6, 7)));
    object->mesh = Quad(0, 0, 10, 10);
    EXPECT_EQ(object->Display(0, node, &view.view, 0), 1);
    ASSERT_FALSE(view.gw.drawn.empty());
    // Order matters here: the mesh comes first, with its four vertices, and the entries after it
    // belong to the icon. The window is left with the node's transform.
    EXPECT_EQ(view.gw.drawn.front().kind, Primitive::MeshDraw);
    EXPECT_EQ(view.gw.drawn.front().points.size(), 4u);
    EXPECT_GT(view.gw.drawn.size(), 1u);
    ExpectNear(view.gw.getTransform().GetTrans(), Point3(5, 6, 7));
    EXPECT_EQ(object->GetObjectDisplayRequirement(), 1u);
}

TEST_F(DisplayTest, HitOnTheMeshStopsAtTheFirstFaceWithAbortOnHit) {
    object->mesh = Quad(20, 20, 40, 40);
    // On the quad's diagonal both faces are under the cursor.
    IPoint2 p = Pixel(30, 30);
    EXPECT_EQ(object->HitTest(0, node, POINT_RGN, 0, HIT_ABORTONHIT, &p, &view.view), 1);

    HitRegion region;
    MakeHitRegion(region, POINT_RGN, false, 4, &p);
    // SelectMesh is called directly here, without the object's HitTest before it to set the
    // transform, so the window gets the identity to match the quad's own coordinates.
    view.gw.setTransform(Matrix3());
    EXPECT_EQ(SelectMesh(object->mesh, &view.gw, &region, true, 1), 1);
    // The result counts the faces hit: without the abort flag both faces on the diagonal are
    // found, with it the search ends after one.
    EXPECT_EQ(SelectMesh(object->mesh, &view.gw, &region, false, 1), 2);
}

TEST_F(DisplayTest, HitBesideTheMeshOnTheIconReturnsTheIconsHitCode) {
    // Turns the sequence number off so that the hits below come from the pivot marker and the
    // pictogram.
    Set(kParamIconShowSeqNum, 0);
    LinkFiles(5);
    object->mesh = Quad(20, 20, 40, 40);
    // The green pivot marker at the origin.
    IPoint2 p = Pixel(1, -1);
    EXPECT_EQ(object->HitTest(0, node, POINT_RGN, 0, HIT_ABORTONHIT, &p, &view.view), 1);
    // The pictogram's right bar (12.19, 1.1 ... 7.67).
    p = Pixel(12, 4);
    EXPECT_EQ(object->HitTest(0, node, POINT_RGN, 0, 0, &p, &view.view), 1);
    // Picking leaves the window as it was.
    EXPECT_EQ(view.gw.getRndLimits() & GW_PICK, 0u);
    // Hit tests run through the same window as drawing, but must record no primitives and must
    // clear the pick flag again, or the next display would pick and not draw.
    EXPECT_TRUE(view.gw.drawn.empty());
}

// Without faces there is nothing to hit on the mesh, so the icon has to be tested on its own for
// the object to stay selectable.
TEST_F(DisplayTest, HitOnTheIconOfAnEmptyMesh) {
    Set(kParamIconShowSeqNum, 0);
    LinkFiles(5);
    IPoint2 p = Pixel(1.11f, 6);  // the monogram's left edge
    EXPECT_EQ(object->HitTest(0, node, POINT_RGN, 0, 0, &p, &view.view), 1);
}

TEST_F(DisplayTest, HitBesideMeshAndIconFindsNothing) {
    LinkFiles(5);
    object->mesh = Quad(20, 20, 40, 40);
    // Left of and above the pivot, away from both the icon and the quad, so neither part may
    // report a hit.
    IPoint2 p = Pixel(-60, 60);
    EXPECT_EQ(object->HitTest(0, node, POINT_RGN, 0, 0, &p, &view.view), 0);
}

class CreationTest : public DisplayTest {
protected:
    // Placing the object requires a non-empty importer list. This record is enough for that and
    // loads nothing.
    ImporterRecord FakeImporter() {
        ImporterRecord record;
        record.description = L"Mesh (*.obj)";
        record.extensions = {L"obj"};
        return record;
    }
};

TEST_F(CreationTest, WithoutImportersTheClickAbortsAndNothingIsCreated) {
    ASSERT_TRUE(object->Importers().empty());
    CreateMouseCallBack* callBack = object->GetCreateMouseCallBack();
    ASSERT_NE(callBack, nullptr);
    Matrix3 tm;
    EXPECT_EQ(callBack->proc(&view.view, MOUSE_POINT, 0, 0, Pixel(10, 10), tm), CREATE_ABORT);
    // The aborted click must not have moved the matrix, which is still at the origin.
    ExpectNear(tm.GetTrans(), Point3());

    // Removes the node that SetUp made, so that an empty scene after the refused creation shows
    // that no node was added.
    GetCOREInterface()->GetScene().Reset();
    EXPECT_EQ(StartObjectCreation(&GetKorvaneClassDesc()), nullptr);
    EXPECT_TRUE(GetCOREInterface()->GetScene().AllNodes().empty());
}

TEST_F(CreationTest, OneClickPlacesTheObjectAtTheSnappedPoint) {
    Access::Importers(*object).push_back(FakeImporter());
    view.view.SetSnapSpacing(10.0f);
    CreateMouseCallBack* callBack = object->GetCreateMouseCallBack();
    Matrix3 tm;
    EXPECT_EQ(callBack->proc(&view.view, MOUSE_POINT, 0, 0, Pixel(33, 42), tm), CREATE_STOP);
    // The click at (33, 42) is snapped to the grid of 10 units and gives (30, 40) on the ground
    // plane. CREATE_STOP ends the creation after this one point.
    ExpectNear(tm.GetTrans(), Point3(30, 40, 0));
    EXPECT_TRUE(object->suspendSnap);
}

TEST_F(CreationTest, LaterPointsContinueAndAnAbortAborts) {
    Access::Importers(*object).push_back(FakeImporter());
    CreateMouseCallBack* callBack = object->GetCreateMouseCallBack();
    Matrix3 tm;
    // The third argument is the number of the point: 0 places the object, later ones change
    // nothing and let the creation go on.
    EXPECT_EQ(callBack->proc(&view.view, MOUSE_POINT, 1, 0, Pixel(0, 0), tm), CREATE_CONTINUE);
    EXPECT_EQ(callBack->proc(&view.view, MOUSE_MOVE, 2, 0, Pixel(0, 0), tm), CREATE_CONTINUE);
    EXPECT_EQ(callBack->proc(&view.view, MOUSE_ABORT, 0, 0, Pixel(0, 0), tm), CREATE_ABORT);
    view.view.SetAlive(false);
    // Without a usable view the first point cannot be turned into a position, so the creation
    // stops, for a dead view and a null one alike. This differs from the abort given when there
    // are no importers.
    EXPECT_EQ(callBack->proc(&view.view, MOUSE_POINT, 0, 0, Pixel(0, 0), tm), CREATE_STOP);
    EXPECT_EQ(callBack->proc(nullptr, MOUSE_POINT, 0, 0, Pixel(0, 0), tm), CREATE_STOP);
}

}  // namespace
