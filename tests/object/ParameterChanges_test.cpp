/*
 * Checks how the object answers changes in its parameter block and its references: the result its
 * change handler returns, and the effects on viewports and on the node. The handler is either
 * called directly, with the block's own notifications switched off so that it runs once and its
 * result can be seen, or reached through an ordinary SetValue when only the effect matters. The
 * result of a playback change also depends on the position of the last build, so those tests build
 * a mesh first.
 */
#include <gtest/gtest.h>

#include "tests/support/TestObject.h"
#include "tests/support/KorvaneTestAccess.h"

namespace {

// The fixture owns obj, and TearDown deletes whatever obj points to at that moment. A test that
// hands its object to a node must put another one here.
class ParameterChangesTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        obj = new CountingKorvane();
    }
    void TearDown() override {
        obj->DeleteThis();
        ObjectTest::TearDown();
    }
    // The result of the change handler for a change of parameter id.
    RefResult ResultFor(ParamID id) {
        // The call to the handler carries no parameter id, so the block itself has to tell which
        // parameter changed last. Writing the present value back marks it as changed without
        // altering anything, and with notifications off that write does not reach the handler by
        // itself.
        obj->pblock2->EnableNotifications(false);
        const ParamDef* def = obj->pblock2->GetDesc()->GetParamDef(id);
        // A table has no single value to write back, so setting its count stands for the change.
        if (IsTabType(def->type))
            obj->pblock2->SetCount(id, 0);
        else
            obj->pblock2->SetPB2Value(id, 0, obj->pblock2->GetPB2Value(id));
        obj->pblock2->EnableNotifications(true);
        PartID part = PART_ALL;
        return obj->NotifyRefChanged(FOREVER, obj->pblock2, part, REFMSG_CHANGE, true);
    }
    CountingKorvane* obj = nullptr;
};

TEST_F(ParameterChangesTest, ResultByParameter) {
    // Playback rows answer 2 here: nothing is linked, so the position and fraction stay as built.
    obj->BuildMesh(0);
    // One object serves all the rows in turn. That works because ResultFor leaves the values as
    // they were, so no row depends on the one before.
    const std::pair<ParamID, RefResult> rows[] = {
        {kParamImporters, REF_FAIL},          {kParamEnabled, REF_SUCCEED},
        {kParamShowTooltips, REF_FAIL},       {kParamFilename, REF_SUCCEED},
        {kParamSingleFile, REF_SUCCEED},      {kParamUseSequenceMaterial, REF_SUCCEED},
        {kParamShowVertexColors, REF_FAIL},   {kParamScale, REF_SUCCEED},
        {kParamMonitorFile, REF_SUCCEED},     {kParamMonitorMaterial, REF_SUCCEED},
        {kParamUseCache, REF_FAIL},           {kParamFreeMem, REF_DONTCARE},
        {kParamPlaybackType, REF_DONTCARE},   {kParamPlaybackStart, REF_DONTCARE},
        {kParamPlaybackEnd, REF_DONTCARE},    {kParamPlaybackRate, REF_DONTCARE},
        {kParamPlaybackFrame, REF_DONTCARE},  {kParamPlaybackSnapFrames, REF_DONTCARE},
        {kParamOutOfRangeType, REF_SUCCEED},  {kParamSeqMaterial, REF_FAIL},
        {kParamSeqMultiMaterial, REF_FAIL},   {kParamUserMaterial, REF_SUCCEED},
        {kParamTexmaps, REF_FAIL},            {kParamShowIcon, REF_DONTCARE},
        {kParamIconSize, REF_DONTCARE},       {kParamIconShowText, REF_DONTCARE},
        {kParamIconShowTripod, REF_DONTCARE}, {kParamIconShowORT, REF_DONTCARE},
        {kParamIconShowSeqNum, REF_DONTCARE},
    };
    for (const auto& [id, expected] : rows) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ResultFor(id), expected);
    }
}

TEST_F(ParameterChangesTest, PlaybackChangeThatMovesThePositionSucceeds) {
    Access::Sequence(*obj).SetList(L"/m/a0001.obj", {L"/m/a0001.obj", L"/m/a0002.obj", L"/m/a0003.obj"});
    // The mesh of file 1 is supplied by hand, so that frame 1 has one without an import.
    obj->meshes[1] = PointMesh(3);
    GetCOREInterface()->SetTime(GetTicksPerFrame(), false);
    obj->BuildMesh(GetTicksPerFrame());
    // The starting point: at rate 1, frame 1 plays index 1. At rate 2 the same frame gives 1 * 2 =
    // 2, and that move turns the REF_DONTCARE of the table above into REF_SUCCEED.
    ASSERT_EQ(Access::LastIndex(*obj), 1);
    obj->pblock2->EnableNotifications(false);
    obj->pblock2->SetValue(kParamPlaybackRate, 0, 2.0f);  // frame 1 now plays file 2
    obj->pblock2->EnableNotifications(true);
    PartID part = PART_ALL;
    EXPECT_EQ(obj->NotifyRefChanged(FOREVER, obj->pblock2, part, REFMSG_CHANGE, true), REF_SUCCEED);
}

TEST_F(ParameterChangesTest, OtherMessagesAndTargets) {
    PartID part = PART_ALL;
    EXPECT_EQ(obj->NotifyRefChanged(FOREVER, obj->pblock2, part, REFMSG_TARGET_DELETED, true), REF_SUCCEED);
    auto* material = new Mtl();
    obj->ReplaceReference(1, material);
    EXPECT_EQ(obj->NotifyRefChanged(FOREVER, material, part, REFMSG_CHANGE, true), REF_FAIL);
    // Never made a reference of the object, so it can live on the stack; its change gets another
    // answer than that of the material held as reference 1.
    Mtl stranger;
    EXPECT_EQ(obj->NotifyRefChanged(FOREVER, &stranger, part, REFMSG_CHANGE, true), REF_SUCCEED);
}

TEST_F(ParameterChangesTest, IconChangeRedrawsEveryViewportCompletely) {
    const int before = GetCOREInterface()->CompleteRedrawCount();
    // Notifications stay on here: the write itself has to cause exactly one complete redraw.
    obj->pblock2->SetValue(kParamIconSize, 0, 40.0f);
    EXPECT_EQ(GetCOREInterface()->CompleteRedrawCount(), before + 1);
}

TEST_F(ParameterChangesTest, VertexColorDisplayFollowsTheSwitchOnTheNode) {
    INode* node = GetCOREInterface()->GetScene().CreateObjectNode(obj, L"Korvane");
    obj->pblock2->SetValue(kParamShowVertexColors, 0, 1);
    EXPECT_TRUE(node->GetCVertMode());
    EXPECT_TRUE(node->GetShadeCVerts());
    obj->pblock2->SetValue(kParamShowVertexColors, 0, 0);
    EXPECT_FALSE(node->GetCVertMode());
    node->SetObjectRef(nullptr);  // the fixture deletes the object
    // TearDown calls DeleteThis on obj, so it gets a new object that no node has held.
    obj = new CountingKorvane();
}

}  // namespace
