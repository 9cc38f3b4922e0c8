/*
 * Pins the object's main parameter block: what the descriptor declares, and how a new object's
 * block behaves on top of it. One table of expected rows drives both the check of the declarations
 * and the check of a fresh object's values, so a changed default has to be changed there once. The
 * descriptor is shared by all objects in the process, which is why a test that alters a current
 * default has to think of the objects built after it.
 */
#include <gtest/gtest.h>

#include "tests/support/TestObject.h"
#include "object/ParamBlockDesc.h"
#include "tests/support/KorvaneTestAccess.h"

namespace {

// One expected declaration. An empty range is a demand too: the parameter must then declare none.
struct ParamRow {
    ParamID id;
    const wchar_t* name;
    int type;
    int flags;
    float def;  // ints and bools as numbers; references and tables 0
    std::optional<std::pair<double, double>> range;
};

// Ranges are compared exactly, as doubles. The upper bound of iconSize is therefore the float
// 1e30f widened to double, which is not the same number as the double 1e30.
const ParamRow kParams[] = {
    {0, L"importers", TYPE_INT, 0, 1, {}},
    {1, L"enabled", TYPE_BOOL, P_RESET_DEFAULT, 1, {}},
    {2, L"showTooltips", TYPE_BOOL, 0, 1, {}},
    {3, L"filename", TYPE_FILENAME, P_RESET_DEFAULT, 0, {}},
    {4, L"singleFile", TYPE_BOOL, 0, 0, {}},
    {5, L"useSequenceMaterial", TYPE_BOOL, 0, 0, {}},
    {6, L"showVertexColors", TYPE_BOOL, P_RESET_DEFAULT, 0, {}},
    {7, L"scale", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 1, std::make_pair(-10000.0, 10000.0)},
    {8, L"monitorFile", TYPE_BOOL, 0, 1, {}},
    {9, L"monitorMaterial", TYPE_BOOL, 0, 0, {}},
    {10, L"useCache", TYPE_BOOL, 0, 1, {}},
    {11, L"freeMem", TYPE_INT, 0, 3, std::make_pair(0.0, 100.0)},
    {12, L"playbackType", TYPE_INT, P_RESET_DEFAULT, 0, {}},
    {13, L"playbackStart", TYPE_FLOAT, P_RESET_DEFAULT, 0, std::make_pair(-1e23, 1e23)},
    {14, L"playbackEnd", TYPE_FLOAT, P_RESET_DEFAULT, 100, std::make_pair(-1e23, 1e23)},
    {15, L"playbackRate", TYPE_FLOAT, P_RESET_DEFAULT, 1, std::make_pair(-1e23, 1e23)},
    {16, L"playbackFrame", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 0, std::make_pair(-1e23, 1e23)},
    {17, L"playbackSnapFrames", TYPE_BOOL, P_RESET_DEFAULT, 1, {}},
    {18, L"outOfRangeType", TYPE_INT, P_RESET_DEFAULT, 3, {}},
    {19, L"", TYPE_MTL, P_OWNERS_REF, 0, {}},
    {20, L"", TYPE_MTL, P_OWNERS_REF, 0, {}},
    {21, L"", TYPE_MTL, P_OWNERS_REF, 0, {}},
    {22, L"", TYPE_TEXMAP_TAB, P_VARIABLE_SIZE, 0, {}},
    {100, L"showIcon", TYPE_BOOL, P_RESET_DEFAULT, 1, {}},
    {101, L"iconSize", TYPE_WORLD, 0, 20, std::make_pair(0.0, static_cast<double>(1e30f))},
    {102, L"iconShowText", TYPE_BOOL, 0, 1, {}},
    {103, L"iconShowTripod", TYPE_BOOL, 0, 0, {}},
    {104, L"iconShowORT", TYPE_BOOL, 0, 1, {}},
    {105, L"iconShowSeqNum", TYPE_BOOL, 0, 1, {}},
};

using ParamBlockTest = ObjectTest;

TEST_F(ParamBlockTest, DescriptorDeclaresEveryParameter) {
    const ParamBlockDesc2& desc = GetMainParamsDesc();
    EXPECT_EQ(desc.internalName, L"MainParams");
    EXPECT_EQ(desc.flags, 0x422);
    // The ids in the table are all different and each is looked up below, so equal counts also
    // prove that the descriptor declares nothing beyond the table.
    EXPECT_EQ(desc.Params().size(), std::size(kParams));
    for (const ParamRow& row : kParams) {
        SCOPED_TRACE(row.id);
        const ParamDef* def = desc.GetParamDef(row.id);
        // Stops the test here, because the lines below read through the pointer.
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->internalName, row.name);
        EXPECT_EQ(def->type, row.type);
        EXPECT_EQ(def->flags, row.flags);
        EXPECT_EQ(def->range, row.range);
        const bool isFloat = row.type == TYPE_FLOAT || row.type == TYPE_WORLD;
        // The default has to be read through the member that fits its type. TYPE_WORLD keeps a
        // float as TYPE_FLOAT does; the other types are read as an int and widened for the
        // comparison.
        EXPECT_EQ(isFloat ? def->def.f : static_cast<float>(def->def.i), row.def);
    }
    EXPECT_EQ(desc.GetParamDef(kParamSeqMaterial)->refNo, 1);
    EXPECT_EQ(desc.GetParamDef(kParamUserMaterial)->refNo, 3);
    EXPECT_EQ(desc.GetParamDef(kParamFilename)->assetType, MaxSDK::AssetManagement::kExternalLink);
}

TEST_F(ParamBlockTest, NewObjectStartsFromDeclaredDefaultsWhereResetDefaultIsSet) {
    ParamBlockDesc2& desc = GetMainParamsDesc();
    desc.SetCurrentDefault(kParamPlaybackEnd, PB2Value::Float(42.0f));  // reset default: ignored
    desc.SetCurrentDefault(kParamFreeMem, PB2Value::Int(7));            // no reset default: kept
    auto* obj = new Korvane(false);
    EXPECT_EQ(obj->pblock2->GetFloat(kParamPlaybackEnd), 100.0f);
    EXPECT_EQ(obj->pblock2->GetInt(kParamFreeMem), 7);
    obj->DeleteThis();
    // Puts the declared 3 back, or the fresh object below and later tests would start from 7. The
    // 42 for playbackEnd may stay: that parameter resets, so the fresh object must read 100 all
    // the same.
    desc.SetCurrentDefault(kParamFreeMem, PB2Value::Int(3));

    auto* fresh = new Korvane(false);
    for (const ParamRow& row : kParams) {
        SCOPED_TRACE(row.id);
        // Material and texture table rows match neither branch, as they have no number to compare.
        if (row.type == TYPE_FLOAT || row.type == TYPE_WORLD) {
            EXPECT_EQ(fresh->pblock2->GetFloat(row.id), row.def);
        } else if (row.type == TYPE_INT || row.type == TYPE_BOOL) {
            EXPECT_EQ(fresh->pblock2->GetInt(row.id), static_cast<int>(row.def));
        }
    }
    EXPECT_STREQ(fresh->pblock2->GetStr(kParamFilename), L"");
    EXPECT_EQ(fresh->pblock2->Count(kParamTexmaps), 0);
    fresh->DeleteThis();
}

TEST_F(ParamBlockTest, AnimatableScaleInterpolatesBetweenKeys) {
    auto* obj = new Korvane(false);
    SetAnimateMode(true);
    // With animate mode on, each SetValue makes a key at its time instead of changing one constant
    // value.
    obj->pblock2->SetValue(kParamScale, 0, 1.0f);
    obj->pblock2->SetValue(kParamScale, 1600, 3.0f);
    SetAnimateMode(false);
    // Halfway between the keys: 1 + (3 - 1) * 800 / 1600 = 2. Before the first key and after the
    // last one the nearest key's value holds.
    EXPECT_FLOAT_EQ(obj->pblock2->GetFloat(kParamScale, 800), 2.0f);
    EXPECT_FLOAT_EQ(obj->pblock2->GetFloat(kParamScale, -100), 1.0f);
    EXPECT_FLOAT_EQ(obj->pblock2->GetFloat(kParamScale, 5000), 3.0f);
    obj->DeleteThis();
}

TEST_F(ParamBlockTest, MaterialParametersReadTheOwnersReferences) {
    auto* obj = new Korvane(false);
    auto* material = new Mtl();
    obj->pblock2->SetValue(kParamUserMaterial, 0, static_cast<ReferenceTarget*>(material));
    // The parameter keeps no pointer of its own. The value set through the block has to show up in
    // the object's member, in its reference 3 and in the block's getter alike.
    EXPECT_EQ(Access::UserMaterial(*obj), material);
    EXPECT_EQ(obj->GetReference(3), material);
    EXPECT_EQ(obj->pblock2->GetMtl(kParamUserMaterial), material);
    obj->DeleteThis();  // releases the material with the object
}

}  // namespace
