/*
 * Turns the material records of an import into physical materials and puts them on the object's
 * node. Apply remembers the set, then builds or refills one material for a single record, or a
 * multi-material for two or more, and SetNodeMaterial assigns it. Three references are kept: the
 * single material, the multi-material and the user's own, which returns when sequence materials
 * are off. A flag on the built materials tells them from the user's, and bitmaps are shared
 * through the owner's texture map list.
 */
#include "object/SequenceMaterials.h"

#include "host/BitmapTex.h"
#include "host/HostClasses.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/MultiMtl.h"
#include "host/PhysicalMaterial.h"
#include "platform/Text.h"
#include "api/ParamIds.h"

namespace korvane {

namespace {

// Without this flag SetNodeMaterial would take a built material for the user's and store it as
// such.
bool IsOwn(Mtl* m) { return m && m->TestAFlag(kFlagBuiltByKorvane); }

bool IsBlack(const Color& c) { return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f; }

// Texture kinds the materials use, with the parameter that receives the map.
ParamID TextureParam(int32_t kind) {
    switch (kind) {
        case 1: return kPhysBaseColorMap;
        case 3: return kPhysRoughnessMap;
        case 5: return kPhysEmissionMap;
        case 6: return kPhysCutoutMap;
        case 8: return kPhysBumpMap;
        case 9: return kPhysReflColorMap;
        case 11: return kPhysDisplacementMap;
        default: return -1;
    }
}

}  // namespace

Mtl* SequenceMaterials::Reference(int ref) const {
    switch (ref) {
        case kSequenceMaterialRef: return sequence;
        case kMultiMaterialRef: return multi;
        case kUserMaterialRef: return user;
        default: return nullptr;
    }
}

void SequenceMaterials::SetReference(int ref, Mtl* m) {
    switch (ref) {
        case kSequenceMaterialRef: sequence = m; break;
        case kMultiMaterialRef: multi = m; break;
        case kUserMaterialRef: user = m; break;
        default: break;
    }
}

bool SequenceMaterials::Holds(const void* target) const {
    return target && (target == sequence || target == multi || target == user);
}

// Sub-materials are not marked here, so Apply replaces those that lack the flag instead of
// refilling them.
void SequenceMaterials::MarkBuilt() {
    if (sequence) sequence->SetAFlag(kFlagBuiltByKorvane);
    if (multi) multi->SetAFlag(kFlagBuiltByKorvane);
}

// Stores a foreign material found on the node as the user's before anything replaces it. The
// argument counts only while sequence materials are used; otherwise the node gets the user's
// material, whatever is passed.
void SequenceMaterials::SetNodeMaterial(Mtl* material) {
    INode* found = owner.MaterialNode();
    if (!found) return;
    Mtl* cur = found->GetMtl();
    if (cur && !IsOwn(cur)) owner.ReplaceMaterialReference(kUserMaterialRef, cur);
    Mtl* wanted = owner.UseSequenceMaterial() ? material : user;
    // Skips an assignment that would change nothing, and the node's notifications with it.
    if (cur == wanted) return;
    // The node's change must not rebuild the mesh.
    owner.MarkAssigningMaterial(true);
    found->SetMtl(wanted);
    owner.MarkAssigningMaterial(false);
}

void SequenceMaterials::Reapply() {
    // A copy, because Apply overwrites applied while it still reads its argument.
    const MaterialSet shown = applied;
    Apply(shown);
}

// With sequence materials on this leaves the node without a material; with them off it gets the
// user's.
void SequenceMaterials::Forget() {
    SetNodeMaterial(nullptr);
    applied.Empty();
}

// The set is remembered even when sequence materials are off, so that Reapply can show it once
// they are turned on. With them on, an empty set leaves the node bare, since neither assignment at
// the end runs.
void SequenceMaterials::Apply(const MaterialSet& set) {
    const int n = static_cast<int>(set.materials.size());
    if (n > 0)
        applied = set;
    else
        applied.Empty();
    if (!owner.UseSequenceMaterial()) return;
    SetNodeMaterial(nullptr);  // keeps the user's material as reference 3

    // Builds only what is still missing for this count. The single and the multi-material exist
    // side by side, so a sequence going from one record to three and back reuses both.
    if ((!sequence && n == 1) || (!multi && n >= 2)) {
        Build(applied);
    } else if (n == 1) {
        Fill(sequence, applied, 0);
    } else if (auto* built = dynamic_cast<MultiMtl*>(multi); built && n >= 2) {
        // Fits the slots to the new set: going from 5 records to 3 drops the last two.
        built->SetNumSubMtls(n);
        for (int i = 0; i < n; ++i) {
            Mtl* sub = built->GetSubMtl(i);
            // Only flagged sub-materials are refilled; an empty slot, or one where the user put
            // another material, gets a new one.
            if (IsOwn(sub))
                Fill(sub, applied, i);
            else
                built->SetSubMtl(i, Create(applied, i));
        }
    }

    if (n == 1)
        SetNodeMaterial(sequence);
    else if (n >= 2)
        SetNodeMaterial(multi);
}

void SequenceMaterials::Build(const MaterialSet& set) {
    const int n = static_cast<int>(set.materials.size());
    if (n == 1) {
        owner.ReplaceMaterialReference(kSequenceMaterialRef, Create(set, 0));
        return;
    }
    // An empty set builds nothing.
    if (n < 2) return;
    auto* built = static_cast<MultiMtl*>(CreateInstance(MATERIAL_CLASS_ID, MULTI_MATERIAL_CLASS_ID));
    if (!built) return;
    INode* found = owner.MaterialNode();
    // For a node named Rock the name is Rock_mso; without a node it is OL_mso.
    built->SetName((found ? found->GetName() : std::wstring(L"OL")) + L"_mso");
    built->SetNumSubMtls(n);
    for (int i = 0; i < n; ++i) built->SetSubMtl(i, Create(set, i));
    built->SetAFlag(kFlagBuiltByKorvane);
    owner.ReplaceMaterialReference(kMultiMaterialRef, built);
}

Mtl* SequenceMaterials::Create(const MaterialSet& set, int index) {
    auto* m = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, PHYSICAL_MATERIAL_CLASS_ID));
    if (!m) return nullptr;
    if (index >= 0 && index < static_cast<int>(set.materials.size())) m->SetName(set.materials[index].name);
    m->SetAFlag(kFlagBuiltByKorvane);
    m->SetMtlFlag(MTL_TEX_DISPLAY_ENABLED | MTL_HW_TEX_ENABLED);
    Fill(m, set, index);
    return m;
}

// Overwrites the material completely with the record, so nothing from the previous file remains.
// An index outside the set changes nothing.
void SequenceMaterials::Fill(Mtl* m, const MaterialSet& set, int index) {
    if (!owner.UseSequenceMaterial() || !m || index < 0 || index >= static_cast<int>(set.materials.size()))
        return;
    Interface* core = GetCOREInterface();
    MtlUpdateManager* updates = core->GetMtlUpdateManager();
    // Holds back material updates during the many changes below; every path from here must reach
    // Resume.
    updates->Suspend();
    const MaterialRecord& record = set.materials[index];
    m->SetName(record.name);
    if (IParamBlock2* pb = m->GetParamBlock(0)) {
        pb->ResetAll();
        // Clears each map slot, so a texture kind missing from this record does not keep the map
        // of the last one.
        for (ParamID id : {kPhysBaseColorMap, kPhysReflColorMap, kPhysCutoutMap, kPhysEmissionMap, kPhysBumpMap,
                           kPhysRoughnessMap, kPhysDisplacementMap})
            pb->SetValue(id, 0, static_cast<ReferenceTarget*>(nullptr));
        pb->SetValue(kPhysBaseColor, 0, record.colorA);
        pb->SetValue(kPhysReflColor, 0, record.colorB);
        pb->SetValue(kPhysBaseWeight, 0, 1.0f);
        pb->SetValue(kPhysRoughness, 0, record.valueA);
        pb->SetValue(kPhysIor, 0, record.valueC);
        pb->SetValue(kPhysEmitColor, 0, record.colorC);
        // The emission weight is set for a colour that is not black or, further down, for an
        // emission map. A black colour without such a map leaves the weight as reset.
        if (!IsBlack(record.colorC)) pb->SetValue(kPhysEmission, 0, record.valueB);

        for (const auto& [kind, texture] : record.textures) {
            const ParamID param = TextureParam(kind);
            // Kinds without a matching parameter, such as 2 or 4, are skipped.
            if (param < 0) continue;
            if (kind == 5) pb->SetValue(kPhysEmission, 0, record.valueB);
            if (kind == 8) pb->SetValue(kPhysBumpAmount, 0, texture.amount);
            Texmap* map = FindOrCreateBitmap(texture);
            pb->SetValue(param, 0, static_cast<ReferenceTarget*>(map));
            if (kind == 1) core->ActivateTexture(map, m);
            if (kind == 3) pb->SetValue(kPhysRoughnessInverted, 0, 1);
        }
    }
    updates->Resume();
}

// Searches the owner's list for a bitmap with the same file and mapping before making a new one.
// The amount is not compared, as it is set on the material: two textures differing only in amount
// share one bitmap.
Texmap* SequenceMaterials::FindOrCreateBitmap(const TextureRecord& t) {
    IParamBlock2* pblock2 = owner.TexmapBlock();
    const int n = pblock2 ? pblock2->Count(kParamTexmaps) : 0;
    for (int i = 0; i < n; ++i) {
        auto* bitmap = dynamic_cast<BitmapTex*>(pblock2->GetTexmap(kParamTexmaps, 0, i));
        StdUVGen* uv = bitmap ? bitmap->GetTheUVGen() : nullptr;
        // The file name ignores case but the numbers must be equal: WOOD.PNG matches wood.png, yet
        // an offset of 0.5 against 0.25 makes a new bitmap.
        if (uv && platform::EqualsNoCase(bitmap->GetMapName(), t.file) && uv->GetUOffs(0) == t.uOffset &&
            uv->GetVOffs(0) == t.vOffset && uv->GetUScl(0) == t.uTiling && uv->GetVScl(0) == t.vTiling &&
            (uv->GetUseRealWorldScale() == 1) == t.uvFlag)
            return bitmap;
    }
    auto* bitmap = static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEXTURE_CLASS_ID));
    if (!bitmap) return nullptr;
    bitmap->SetMapName(t.file);
    if (StdUVGen* uv = bitmap->GetTheUVGen()) {
        uv->SetUOffs(t.uOffset, 0);
        uv->SetVOffs(t.vOffset, 0);
        uv->SetUScl(t.uTiling, 0);
        uv->SetVScl(t.vTiling, 0);
        if (t.uvFlag) uv->SetUseRealWorldScale(1);
    }
    // Adds the new bitmap to the list that the loop above searches, so the next equal texture
    // finds it.
    if (pblock2) pblock2->Append(kParamTexmaps, bitmap);
    return bitmap;
}

}  // namespace korvane
