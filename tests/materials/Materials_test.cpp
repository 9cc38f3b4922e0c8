// The object's sequence materials (SequenceMaterials): material records become physical
// materials, a multi-material and bitmap textures on the node; the user's material comes back
// when the sequence materials are turned off.
#include <gtest/gtest.h>

#include "host/BitmapTex.h"
#include "host/Interface.h"
#include "host/MultiMtl.h"
#include "host/PhysicalMaterial.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::kFlagAssigningMaterial;
using korvane::kFlagBuiltByKorvane;

namespace {

// Sets only the name; the other fields keep the defaults of MaterialRecord, and tests override
// those they check.
MaterialRecord Record(const wchar_t* name) {
    MaterialRecord r;
    r.name = name;
    return r;
}

TextureRecord Texture(const wchar_t* file, float uTiling = 1.0f) {
    TextureRecord t;
    t.file = file;
    t.uTiling = uTiling;
    return t;
}

MaterialSet Set(std::vector<MaterialRecord> records) {
    MaterialSet set;
    set.materials = std::move(records);
    return set;
}

// Puts a Korvane object with a user's material on a scene node and turns sequence materials on, so
// that a test only has to apply a set. The Access helpers reach the object's own material slots,
// which the tests compare with what the node shows.
class Materials : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, because its address is handed out as the resource instance and has to stay valid
        // after SetUp returns.
        static int instance = 0;
        SetResourceInstance(&instance);
        obj = new Korvane(false);
        node = GetCOREInterface()->GetScene().CreateObjectNode(obj, L"Korvane");
        users = new PhysicalMaterial();
        users->SetName(L"mine");
        // The user's material goes on the node before the parameter is switched on, so there is
        // something for the object to remember and give back.
        node->SetMtl(users);
        obj->pblock2->SetValue(kParamUseSequenceMaterial, 0, 1);
    }
    // The tests delete neither obj, node nor users; clearing up is left to the scene's Reset.
    void TearDown() override { GetCOREInterface()->GetScene().Reset(); }

    // Null in, null out, so a material that was not built reaches the caller as a null block.
    IParamBlock2* BlockOf(Mtl* m) { return m ? m->GetParamBlock(0) : nullptr; }
    // The single material after applying one record.
    IParamBlock2* Applied(const MaterialRecord& record) {
        // A set of one record goes to SeqMaterial, not to a multi-material with one slot, and the
        // node must show it. The caller gets that material's first parameter block.
        Access::Materials(*obj).Apply(Set({record}));
        EXPECT_EQ(node->GetMtl(), Access::SeqMaterial(*obj));
        return BlockOf(Access::SeqMaterial(*obj));
    }

    Korvane* obj = nullptr;
    INode* node = nullptr;
    Mtl* users = nullptr;
};

TEST_F(Materials, TwoRecordsMakeAMultiMaterialAndTheUsersMaterialComesBack) {
    Access::Materials(*obj).Apply(Set({Record(L"red"), Record(L"blue")}));
    auto* multi = dynamic_cast<MultiMtl*>(node->GetMtl());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi, Access::SeqMultiMaterial(*obj));
    // The part before _mso depends on the node: Korvane001 for this one, created as Korvane, and
    // OL when the object has no node, as in the last test.
    EXPECT_EQ(multi->GetName(), L"Korvane001_mso");
    EXPECT_TRUE(multi->TestAFlag(kFlagBuiltByKorvane));
    ASSERT_EQ(multi->NumSubMtls(), 2);
    for (int i = 0; i < 2; ++i) {
        Mtl* sub = multi->GetSubMtl(i);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->ClassID(), PHYSICAL_MATERIAL_CLASS_ID);
        EXPECT_TRUE(sub->TestAFlag(kFlagBuiltByKorvane));
        EXPECT_TRUE(sub->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED | MTL_HW_TEX_ENABLED));
    }
    EXPECT_EQ(multi->GetSubMtl(0)->GetName(), L"red");
    EXPECT_EQ(multi->GetSubMtl(1)->GetName(), L"blue");
    EXPECT_EQ(Access::UserMaterial(*obj), users);
    // The flag must not stay set once Apply has returned.
    EXPECT_FALSE(obj->TestAFlag(kFlagAssigningMaterial));

    // Switching off gives the node the user's material; switching on brings back the same
    // multi-material object, with no new Apply in between.
    obj->pblock2->SetValue(kParamUseSequenceMaterial, 0, 0);
    EXPECT_EQ(node->GetMtl(), users);
    obj->pblock2->SetValue(kParamUseSequenceMaterial, 0, 1);
    EXPECT_EQ(node->GetMtl(), multi);
}

// A second Apply keeps the multi-material and those sub-materials that carry kFlagBuiltByKorvane,
// so pointers to them stay good and only their contents change. A slot holding someone else's
// material gets a new one instead of being overwritten, and slots are added when the set grows,
// here from two to three.
TEST_F(Materials, AppliedAgainTheMaterialsAreRefilledInPlace) {
    Access::Materials(*obj).Apply(Set({Record(L"a"), Record(L"b")}));
    Mtl* multi = Access::SeqMultiMaterial(*obj);
    Mtl* first = multi->GetSubMtl(0);
    multi->SetSubMtl(1, new PhysicalMaterial());  // the user's, in the object's slot
    Mtl* replaced = multi->GetSubMtl(1);
    Access::Materials(*obj).Apply(Set({Record(L"c"), Record(L"d"), Record(L"e")}));
    EXPECT_EQ(Access::SeqMultiMaterial(*obj), multi);
    ASSERT_EQ(multi->NumSubMtls(), 3);
    EXPECT_EQ(multi->GetSubMtl(0), first);
    EXPECT_EQ(first->GetName(), L"c");
    EXPECT_NE(multi->GetSubMtl(1), replaced);
    EXPECT_TRUE(multi->GetSubMtl(1)->TestAFlag(kFlagBuiltByKorvane));
    EXPECT_EQ(multi->GetSubMtl(2)->GetName(), L"e");
}

// Fixes which record field feeds which parameter: colorA the base colour, colorB the reflection
// colour, valueA the roughness and valueC the index of refraction. The base weight of 1 has no
// counterpart among the fields set here.
TEST_F(Materials, OneRecordFillsTheSingleMaterial) {
    MaterialRecord r = Record(L"only");
    r.colorA = {0.1f, 0.2f, 0.3f};
    r.colorB = {0.4f, 0.5f, 0.6f};
    r.valueA = 0.25f;
    r.valueC = 1.33f;
    IParamBlock2* pb = Applied(r);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(Access::SeqMaterial(*obj)->GetName(), L"only");
    EXPECT_EQ(pb->GetColor(kPhysBaseColor), r.colorA);
    EXPECT_EQ(pb->GetColor(kPhysReflColor), r.colorB);
    EXPECT_EQ(pb->GetFloat(kPhysBaseWeight), 1.0f);
    EXPECT_EQ(pb->GetFloat(kPhysRoughness), 0.25f);
    EXPECT_EQ(pb->GetFloat(kPhysIor), 1.33f);
    // Zero means that each suspension of material updates made during Apply was ended again.
    EXPECT_EQ(GetCOREInterface()->GetMtlUpdateManager()->SuspendDepth(), 0);
}

// kind5 tells whether the record gets a texture at index 5, the emission map; expected is the
// resulting emission weight.
struct EmissionCase {
    const char* name;
    Color colorC;
    bool kind5;
    float expected;
};

// valueB is 0.75 in all three cases but reaches the emission weight only when colorC is not black
// or an emission map is present; otherwise the weight is 1. The emission colour is taken from
// colorC either way.
TEST_F(Materials, EmissionIsTakenOnlyWithAColourOrAnEmissionMap) {
    const EmissionCase cases[] = {
        {"black colour", {0, 0, 0}, false, 1.0f},
        {"coloured", {0, 0.5f, 0}, false, 0.75f},
        {"black with an emission map", {0, 0, 0}, true, 0.75f},
    };
    for (const EmissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialRecord r = Record(L"glow");
        r.colorC = c.colorC;
        r.valueB = 0.75f;
        if (c.kind5) r.textures[5] = Texture(L"/maps/glow.png");
        IParamBlock2* pb = Applied(r);
        EXPECT_EQ(pb->GetFloat(kPhysEmission), c.expected);
        EXPECT_EQ(pb->GetColor(kPhysEmitColor), c.colorC);
        EXPECT_EQ(pb->GetTexmap(kPhysEmissionMap) != nullptr, c.kind5);
    }
}

struct KindCase {
    int kind;
    ParamID param;  // -1: ignored
};

// The index in the record's textures array is the kind. The cases share one object, so a map,
// inverted flag or bump amount left over from the previous kind would fail the next one.
TEST_F(Materials, TextureKindsGoToTheirParameters) {
    const KindCase cases[] = {{1, kPhysBaseColorMap}, {2, -1},           {3, kPhysRoughnessMap},
                              {4, -1},                {5, kPhysEmissionMap}, {6, kPhysCutoutMap},
                              {7, -1},                {8, kPhysBumpMap},    {9, kPhysReflColorMap},
                              {10, -1},               {11, kPhysDisplacementMap}, {12, -1}};
    const ParamID all[] = {kPhysBaseColorMap, kPhysReflColorMap, kPhysRoughnessMap, kPhysEmissionMap,
                           kPhysBumpMap,      kPhysDisplacementMap, kPhysCutoutMap};
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        MaterialRecord r = Record(L"m");
        r.textures[c.kind] = Texture(L"/maps/t.png");
        r.textures[c.kind].amount = 0.6f;
        IParamBlock2* pb = Applied(r);
        // Checks all seven map parameters, not just the target, so a texture that also landed
        // elsewhere is noticed. For the ignored kinds, param is -1 and every map has to be null.
        for (ParamID id : all) EXPECT_EQ(pb->GetTexmap(id) != nullptr, id == c.param) << id;
        EXPECT_EQ(pb->GetInt(kPhysRoughnessInverted), c.kind == 3 ? 1 : 0);
        // The texture's amount of 0.6 is used for kind 8 only; with the other kinds the bump
        // amount stays at 0.3.
        EXPECT_EQ(pb->GetFloat(kPhysBumpAmount), c.kind == 8 ? 0.6f : 0.3f);
        if (c.kind == 1) {
            EXPECT_TRUE(pb->GetTexmap(kPhysBaseColorMap)->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED));
        }
    }
}

// Records a and b name the same file in different letter case and share one bitmap. Record c names
// it too but has other UV values, so it needs a bitmap of its own: three textures, two entries in
// kParamTexmaps.
TEST_F(Materials, BitmapsAreSharedByFileAndUvValues) {
    MaterialRecord a = Record(L"a"), b = Record(L"b"), c = Record(L"c");
    a.textures[1] = Texture(L"/maps/Wood.png");
    b.textures[1] = Texture(L"/MAPS/wood.png");
    c.textures[1] = Texture(L"/maps/wood.png", 2.0f);
    c.textures[1].uOffset = 0.5f;
    c.textures[1].vOffset = 0.25f;
    c.textures[1].vTiling = 3.0f;
    c.textures[1].uvFlag = true;
    Access::Materials(*obj).Apply(Set({a, b, c}));
    Mtl* multi = Access::SeqMultiMaterial(*obj);
    ASSERT_EQ(obj->pblock2->Count(kParamTexmaps), 2);
    Texmap* shared = BlockOf(multi->GetSubMtl(0))->GetTexmap(kPhysBaseColorMap);
    EXPECT_EQ(BlockOf(multi->GetSubMtl(1))->GetTexmap(kPhysBaseColorMap), shared);
    auto* other = dynamic_cast<BitmapTex*>(BlockOf(multi->GetSubMtl(2))->GetTexmap(kPhysBaseColorMap));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, shared);
    EXPECT_EQ(other->GetMapName(), L"/maps/wood.png");
    StdUVGen* uv = other->GetTheUVGen();
    EXPECT_EQ(uv->GetUOffs(0), 0.5f);
    EXPECT_EQ(uv->GetVOffs(0), 0.25f);
    EXPECT_EQ(uv->GetUScl(0), 2.0f);
    EXPECT_EQ(uv->GetVScl(0), 3.0f);
    // This comes from uvFlag, the one UV field that is not a number.
    EXPECT_EQ(uv->GetUseRealWorldScale(), 1);

    // Without reuse the second Apply would bring the count to 4.
    Access::Materials(*obj).Apply(Set({a, b, c}));  // applied again: the same maps
    EXPECT_EQ(obj->pblock2->Count(kParamTexmaps), 2);
}

// Apply stores the set even while the parameter is off. Turning it on later builds the material
// from the stored set, without a second Apply.
TEST_F(Materials, WithSequenceMaterialsOffNothingIsBuiltButTheSetIsKept) {
    obj->pblock2->SetValue(kParamUseSequenceMaterial, 0, 0);
    Access::Materials(*obj).Apply(Set({Record(L"a")}));
    EXPECT_EQ(Access::SeqMaterial(*obj), nullptr);
    EXPECT_EQ(node->GetMtl(), users);
    EXPECT_EQ(Access::Materials(*obj).Applied().materials.size(), 1u);
    obj->pblock2->SetValue(kParamUseSequenceMaterial, 0, 1);
    EXPECT_EQ(node->GetMtl(), Access::SeqMaterial(*obj));
    EXPECT_EQ(Access::SeqMaterial(*obj)->GetName(), L"a");
}

// With the parameter on, an empty set clears the node's material rather than showing the user's,
// which is still remembered. A materialIndex of -1 goes with the empty set.
TEST_F(Materials, AnEmptySetLeavesTheNodeWithoutMaterial) {
    Access::Materials(*obj).Apply(Set({}));
    EXPECT_EQ(node->GetMtl(), nullptr);
    EXPECT_EQ(Access::UserMaterial(*obj), users);
    EXPECT_EQ(Access::Materials(*obj).Applied().materialIndex, -1);
}

TEST_F(Materials, WithoutANodeTheMaterialsAreStillBuilt) {
    // Unlike obj, this object is never given to CreateObjectNode, so there is no node to take a
    // material or lend its name.
    Korvane loose(false);
    loose.pblock2->SetValue(kParamUseSequenceMaterial, 0, 1);
    Access::Materials(loose).Apply(Set({Record(L"x"), Record(L"y")}));
    ASSERT_NE(Access::SeqMultiMaterial(loose), nullptr);
    EXPECT_EQ(Access::SeqMultiMaterial(loose)->GetName(), L"OL_mso");
}

}  // namespace
