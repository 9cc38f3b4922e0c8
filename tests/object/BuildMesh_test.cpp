/*
 * Checks when the object rebuilds its mesh, which file or blend it then shows, and when it must
 * build nothing. The fixture links two paths and gives the object a ready mesh for either one, so
 * expected coordinates can be worked out by hand. A test changes a parameter, the time or a node,
 * then asks for validity or builds directly, and compares the mesh with the counters for builds
 * and acquisitions. The shared state is ivalid: NEVER makes the next query build, while an
 * interval that covers the time lets an unchanged object answer without building.
 */
#include <gtest/gtest.h>

#include "tests/support/TestObject.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::kNoFile;

namespace {

class BuildMeshTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        obj = new CountingKorvane();
        Access::Sequence(*obj).SetList(L"/m/a0001.obj", {L"/m/a0001.obj", L"/m/a0002.obj"});
        // PointMesh puts vertex i at i plus the second argument on all three axes. Vertex 1 is
        // therefore at 1 in the first file and at 11 in the second, so one coordinate tells which
        // file is shown.
        obj->meshes[0] = PointMesh(4);
        obj->meshes[1] = PointMesh(4, 10.0f);
    }
    void TearDown() override {
        // An object that was never placed has no other owner. Once owned is set the scene holds
        // it, and deleting it here too would free it twice.
        if (!owned) obj->DeleteThis();
        ObjectTest::TearDown();
    }
    // Puts the object on a node of the scene, which then owns it.
    INode* PlaceOnNode() {
        owned = true;
        return GetCOREInterface()->GetScene().CreateObjectNode(obj, L"Korvane");
    }
    CountingKorvane* obj = nullptr;
    bool owned = false;
};

TEST_F(BuildMeshTest, EnabledOffGivesAnEmptyMeshAndSwitchingItOnRebuilds) {
    obj->BuildMesh(0);
    ASSERT_EQ(obj->mesh.getNumVerts(), 4);
    obj->pblock2->SetValue(kParamEnabled, 0, 0);
    // Clearing the validity by hand makes UpdateMesh build again at the same time 0.
    obj->ivalid = NEVER;
    obj->UpdateMesh(0);
    EXPECT_EQ(obj->mesh.getNumVerts(), 0);
    EXPECT_EQ(Access::LastIndex(*obj), kNoFile);
    obj->pblock2->SetValue(kParamEnabled, 0, 1);  // the change handler rebuilds at once
    EXPECT_EQ(obj->mesh.getNumVerts(), 4);
    EXPECT_EQ(Access::LastIndex(*obj), 0);
}

TEST_F(BuildMeshTest, ScaleChangeRescalesWithoutAcquiring) {
    obj->ObjectValidity(0);
    const int acquired = obj->acquisitions;
    obj->pblock2->SetValue(kParamScale, 0, 2.0f);
    obj->ObjectValidity(0);
    EXPECT_EQ(obj->acquisitions, acquired);
    EXPECT_EQ(obj->mesh.verts[3], Point3(6, 6, 6));
    // The scale applies to the file's own coordinates, not to the mesh already scaled by 2: vertex
    // 3 goes from 6 to -3, where compounding would give -6.
    obj->pblock2->SetValue(kParamScale, 0, -1.0f);
    obj->ObjectValidity(0);
    EXPECT_EQ(obj->mesh.verts[3], Point3(-3, -3, -3));
    EXPECT_EQ(obj->acquisitions, acquired);
}

// Vertex 1 of the second file is at 10 + 1 = 11, so scale 2 must give 22 although the scale did
// not change between the two queries.
TEST_F(BuildMeshTest, ScaleAppliesToANewFileWhateverItsValue) {
    obj->pblock2->SetValue(kParamScale, 0, 2.0f);
    obj->ObjectValidity(0);
    EXPECT_EQ(obj->mesh.verts[1], Point3(2, 2, 2));
    obj->ObjectValidity(GetTicksPerFrame());  // frame 1 shows the second file
    EXPECT_EQ(Access::LastIndex(*obj), 1);
    EXPECT_EQ(obj->mesh.verts[1], Point3(22, 22, 22));
}

TEST_F(BuildMeshTest, NothingChangedDoesNotRebuild) {
    const Interval valid = obj->ObjectValidity(0);
    // The mesh depends on time, so it is valid for the one tick asked about and not for a longer
    // span.
    EXPECT_EQ(valid, Interval(0, 0));
    const int builds = obj->builds;
    const int acquired = obj->acquisitions;
    for (int i = 0; i < 3; ++i) obj->ObjectValidity(0);
    EXPECT_EQ(obj->builds, builds);
    EXPECT_EQ(obj->acquisitions, acquired);
}

TEST_F(BuildMeshTest, RenderMeshAlwaysRebuilds) {
    obj->ObjectValidity(0);
    const int builds = obj->builds;
    View view;
    // Starts as true so that the check below proves the call wrote false. The returned mesh is the
    // object's own member, and a caller that deleted it would break the object.
    bool needDelete = true;
    Mesh* rendered = obj->GetRenderMesh(0, nullptr, view, needDelete);
    EXPECT_EQ(obj->builds, builds + 1);
    EXPECT_EQ(rendered, &obj->mesh);
    EXPECT_FALSE(needDelete);
    obj->GetRenderMesh(0, nullptr, view, needDelete);
    EXPECT_EQ(obj->builds, builds + 2);
}

TEST_F(BuildMeshTest, RenderingSkipsChangeChecksAndRenderEndRebuilds) {
    obj->ObjectValidity(0);
    obj->RenderBegin(0);
    // Counted before the scale changes, so neither the change handler nor the query may build
    // until RenderEnd.
    const int builds = obj->builds;
    obj->pblock2->SetValue(kParamScale, 0, 3.0f);
    obj->ObjectValidity(0);
    EXPECT_EQ(obj->builds, builds);
    obj->RenderEnd(0);
    EXPECT_FALSE(Access::Rendering(*obj));
    EXPECT_EQ(obj->builds, builds + 1);
    EXPECT_EQ(obj->mesh.verts[1], Point3(3, 3, 3));
}

TEST_F(BuildMeshTest, ActiveCacheModifierStopsBuilds) {
    // The scene gets the derived object, which refers to obj, so TearDown must leave obj alone.
    owned = true;
    auto* derived = new IDerivedObject(obj);
    auto* modifier = new Modifier();
    struct CacheModifier : Modifier {
        Class_ID ClassID() override { return CACHE_MODIFIER_CLASS_ID; }
    };
    delete modifier;
    auto* cacheMod = new CacheModifier();
    cacheMod->SetAFlag(kFlagModifierActive);
    derived->AddModifier(cacheMod);
    GetCOREInterface()->GetScene().CreateObjectNode(derived, L"Korvane");

    EXPECT_EQ(obj->ObjectValidity(0), FOREVER);
    // NEVER is a sentinel here: the blocked build has to return without touching ivalid, unlike
    // the hidden-node case below, which sets FOREVER.
    obj->ivalid = NEVER;
    obj->BuildMesh(0);
    EXPECT_EQ(obj->acquisitions, 0);
    EXPECT_EQ(obj->ivalid, NEVER);

    cacheMod->SetAFlag(kFlagModifierDisabled);  // switched off: builds run again
    EXPECT_EQ(obj->ObjectValidity(0), Interval(0, 0));
    EXPECT_GT(obj->acquisitions, 0);
}

TEST_F(BuildMeshTest, HiddenNodeWithoutVisibleInstanceBuildsNothing) {
    INode* node = PlaceOnNode();
    node->Hide(true);
    obj->BuildMesh(0);
    EXPECT_EQ(obj->acquisitions, 0);
    EXPECT_EQ(obj->ivalid, FOREVER);

    // A visible instance of the same object makes the build run.
    INode* instance = GetCOREInterface()->GetScene().CreateObjectNode(obj, L"Korvane");
    obj->BuildMesh(0);
    EXPECT_EQ(obj->acquisitions, 1);
    instance->Hide(true);
}

TEST_F(BuildMeshTest, FrozenNodeCountsAsHiddenOnlyWhenRenderSettingsHideFrozen) {
    INode* node = PlaceOnNode();
    node->Freeze(true);
    EXPECT_FALSE(Access::IsNodeHidden(node));
    GetCOREInterface()->RenderSettings().extraFlags = RendParams::RENDER_HIDE_FROZEN;
    EXPECT_TRUE(Access::IsNodeHidden(node));
    // The instance check asks only whether nodes are hidden, so a frozen node still builds.
    obj->BuildMesh(0);
    // The flag sits in the interface's render settings, not in the object, so the test clears it
    // itself, ahead of the last check.
    GetCOREInterface()->RenderSettings().extraFlags = 0;
    EXPECT_EQ(obj->acquisitions, 1);
}

// Frame 1 at rate 0.5 is position 0.5, which stays fractional because snapping is off. Files with
// different extensions are not blended, and the first is shown even at the halfway point.
TEST_F(BuildMeshTest, BlendOfDifferentExtensionsShowsTheFirstFile) {
    Access::Sequence(*obj).SetList(L"/m/a0001.obj", {L"/m/a0001.obj", L"/m/a0002.ply"});
    obj->pblock2->SetValue(kParamPlaybackSnapFrames, 0, 0);
    obj->pblock2->SetValue(kParamPlaybackRate, 0, 0.5f);
    obj->ObjectValidity(GetTicksPerFrame());  // position 0.5
    EXPECT_FALSE(Access::State(*obj).InterpolationOk());
    EXPECT_EQ(obj->mesh.verts[1], Point3(1, 1, 1));
}

// The extensions differ in case alone, which still counts as equal. Vertex 1 is 0.5 * 1 + 0.5 * 11
// = 6.
TEST_F(BuildMeshTest, BlendOfEqualTopologyMixesTheTwoFiles) {
    Access::Sequence(*obj).SetList(L"/m/a0001.obj", {L"/m/a0001.obj", L"/m/a0002.OBJ"});
    obj->pblock2->SetValue(kParamPlaybackSnapFrames, 0, 0);
    obj->pblock2->SetValue(kParamPlaybackRate, 0, 0.5f);
    obj->ObjectValidity(GetTicksPerFrame());
    EXPECT_TRUE(Access::State(*obj).InterpolationOk());
    EXPECT_FLOAT_EQ(obj->mesh.verts[1].x, 6.0f);  // halfway between 1 and 11
}

// With matching extensions the blend is tried and fails on 4 against 5 vertices. A fraction of
// exactly 0.5 already counts as nearer to the second file, hence 5 vertices.
TEST_F(BuildMeshTest, FailedBlendShowsTheNearerFile) {
    obj->meshes[1] = PointMesh(5, 10.0f);  // another vertex count
    obj->pblock2->SetValue(kParamPlaybackSnapFrames, 0, 0);
    obj->pblock2->SetValue(kParamPlaybackRate, 0, 0.5f);
    obj->ObjectValidity(GetTicksPerFrame());  // fraction 0.5: B
    EXPECT_FALSE(Access::State(*obj).InterpolationOk());
    EXPECT_EQ(obj->mesh.getNumVerts(), 5);
}

TEST_F(BuildMeshTest, BlankOutOfRangeGivesAnEmptyMesh) {
    obj->ObjectValidity(0);
    ASSERT_EQ(obj->mesh.getNumVerts(), 4);
    // Frame 50 lies far past the two files. No out-of-range type is set, so this relies on the
    // fixture's object starting out as blank.
    obj->ObjectValidity(50 * GetTicksPerFrame());
    EXPECT_EQ(Access::LastIndex(*obj), kNoFile);
    EXPECT_EQ(obj->mesh.getNumVerts(), 0);
}

TEST_F(BuildMeshTest, CloneKeepsFilesAndParametersWithAnEmptyCache) {
    obj->pblock2->SetValue(kParamScale, 0, 2.0f);
    Access::State(*obj).SetImporterOptions(L"OBJ", L"up=y");
    // Puts an entry in the source's cache, so the clone's count of 0 shows that entries are not
    // carried over.
    Access::Cache(*obj).PutMesh(0, new Mesh(PointMesh(2)));
    RemapDir remap;
    auto* clone = static_cast<Korvane*>(obj->Clone(remap));
    EXPECT_EQ(clone->Sequence().Count(), 2);
    EXPECT_EQ(clone->pblock2->GetFloat(kParamScale), 2.0f);
    EXPECT_EQ(clone->pblock2->GetOwner(), clone);
    EXPECT_EQ(Access::LookupOptions(*clone, L"OBJ"), L"up=y");
    EXPECT_EQ(clone->CachedCount(), 0);
    EXPECT_EQ(clone->ivalid, NEVER);
    // The clone was never placed on a node, so the test has to delete it.
    clone->DeleteThis();
}

TEST_F(BuildMeshTest, NodeNotificationsInvalidateOnlyTheirOwnNode) {
    INode* node = PlaceOnNode();
    obj->ObjectValidity(0);
    // A node that does not hold the object; its notification must leave the interval as it was.
    INode other;
    BroadcastNotification(NOTIFY_NODE_CHANGED, &other);
    EXPECT_EQ(obj->ivalid, Interval(0, 0));
    BroadcastNotification(NOTIFY_NODE_CHANGED, node);
    EXPECT_EQ(obj->ivalid, NEVER);
}

TEST_F(BuildMeshTest, ConstructionAndDestructionRegisterThreeNotifications) {
    // The fixture's object has handlers of its own, so the test compares differences rather than
    // absolute counts.
    const int before = NotificationHandlerCount(NOTIFY_NODE_CHANGED) + NotificationHandlerCount(NOTIFY_NODE_CREATED) +
                       NotificationHandlerCount(NOTIFY_UI_RESTYLE);
    auto* extra = new Korvane(false);
    const int during = NotificationHandlerCount(NOTIFY_NODE_CHANGED) + NotificationHandlerCount(NOTIFY_NODE_CREATED) +
                       NotificationHandlerCount(NOTIFY_UI_RESTYLE);
    extra->DeleteThis();
    const int after = NotificationHandlerCount(NOTIFY_NODE_CHANGED) + NotificationHandlerCount(NOTIFY_NODE_CREATED) +
                      NotificationHandlerCount(NOTIFY_UI_RESTYLE);
    EXPECT_EQ(during, before + 3);
    EXPECT_EQ(after, before);
}

}  // namespace
