/*
 * Ties the object to the host: sets up its parameter block, answers for its references, clones it
 * and has its mesh rebuilt when needed. Reference 0 is the parameter block; 1 to 3 are materials,
 * handed on to the materials member. Setting ivalid to NEVER marks the mesh as out of date, and
 * UpdateMesh follows directly where the new mesh is needed at once. The notifications registered
 * by the constructor carry a bare pointer to the object, so the destructor has to unregister the
 * same three.
 */
#include "object/Korvane.h"

#include "api/ParamIds.h"
#include "host/Interface.h"
#include "registry/ImporterRegistry.h"
#include "object/KorvaneClassDesc.h"
#include "object/KorvaneInterfaceDesc.h"
#include "object/ParamBlockDesc.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"

using korvane::CurrentImporterExtensions;
using korvane::CurrentImporterRegistry;
using korvane::kFlagAssigningMaterial;
using korvane::LastImporterOptions;
using korvane::SequenceMaterials;

Korvane::Korvane(bool loading) : forceBuild(loading) {
    GetMainParamsDesc();  // registers the block with the class descriptor on first use
    GetKorvaneClassDesc().MakeAutoParamBlocks(this);
    importerRecords = CurrentImporterRegistry();
    sequence.supportedExtensions = CurrentImporterExtensions();
    // A copy of the options last configured, which ConfigureImporter stores for objects created
    // later. Editing this object's map does not touch the shared one.
    importerOptionsByExt = LastImporterOptions();
    RegisterNotification(&Korvane::OnNodeNotification, this, NOTIFY_NODE_CHANGED);
    RegisterNotification(&Korvane::OnNodeNotification, this, NOTIFY_NODE_CREATED);
    RegisterNotification(&Korvane::OnRestyleNotification, this, NOTIFY_UI_RESTYLE);
}

Korvane::~Korvane() {
    UnRegisterNotification(&Korvane::OnNodeNotification, this, NOTIFY_NODE_CHANGED);
    UnRegisterNotification(&Korvane::OnNodeNotification, this, NOTIFY_NODE_CREATED);
    UnRegisterNotification(&Korvane::OnRestyleNotification, this, NOTIFY_UI_RESTYLE);
    // Has to happen in this destructor: once the base destructors run, virtual calls no longer
    // reach this class's GetReference and SetReference.
    DeleteAllRefs();
}

BaseInterface* Korvane::GetInterface(const Interface_ID& id) {
    if (id == KORVANE_INTERFACE_ID) return static_cast<KorvaneInterface*>(this);
    if (id == KORVANE_STATE_INTERFACE_ID) return &state;
    return SimpleObject2::GetInterface(id);
}

void Korvane::GetClassName(std::wstring& name) { name = GetStringObject(kStrClassName); }
const wchar_t* Korvane::GetObjectName() { return GetString(kStrClassName); }
Class_ID Korvane::ClassID() { return KORVANE_CLASS_ID; }
FPInterfaceDesc* Korvane::GetDesc() { return &GetKorvaneInterfaceDesc(); }

std::wstring Korvane::SubAnimName(int i) {
    // In reference order, because SubAnim(i) returns GetReference(i).
    static constexpr int kNames[] = {kStrParameters, kStrMaterial, kStrMultiSubMaterial, kStrUserMaterial};
    return i >= 0 && i < 4 ? GetStringObject(kNames[i]) : std::wstring();
}

RefTargetHandle Korvane::GetReference(int i) {
    switch (i) {
        case 0: return pblock2;
        case SequenceMaterials::kSequenceMaterialRef:
        case SequenceMaterials::kMultiMaterialRef:
        case SequenceMaterials::kUserMaterialRef: return materials.Reference(i);
        default: return nullptr;
    }
}

void Korvane::SetReference(int i, RefTargetHandle target) {
    switch (i) {
        // A null target or one of another type leaves pblock2 null, which is why its users test it
        // first.
        case 0: pblock2 = dynamic_cast<IParamBlock2*>(target); break;
        case SequenceMaterials::kSequenceMaterialRef:
        case SequenceMaterials::kMultiMaterialRef:
        case SequenceMaterials::kUserMaterialRef: materials.SetReference(i, dynamic_cast<Mtl*>(target)); break;
        default: break;
    }
}

IParamBlock2* Korvane::GetParamBlockByID(short id) { return pblock2 && pblock2->ID() == id ? pblock2 : nullptr; }

void Korvane::BeginEditParams(Interface* ip, unsigned long flags, Animatable* prev) {
    GetKorvaneClassDesc().BeginEditParams(ip, this, flags, prev);
    // Follows the descriptor's call, which opens the rollups to be found.
    rollups.FindOpen(pblock2);
}

void Korvane::EndEditParams(Interface* ip, unsigned long flags, Animatable* next) {
    GetKorvaneClassDesc().EndEditParams(ip, this, flags, next);
    rollups.Forget();
}

ReferenceTarget* Korvane::Clone(RemapDir& remap) {
    auto* clone = new Korvane(false);
    // Replaces the block that the clone's own constructor made.
    clone->ReplaceReference(0, remap.CloneRef(pblock2));
    for (int i = 1; i < 4; ++i)
        if (RefTargetHandle material = GetReference(i)) clone->ReplaceReference(i, remap.CloneRef(material));
    if (clone->pblock2) clone->pblock2->SetOwner(clone);
    BaseClone(this, clone, remap);
    // Settings and the file list are copied from here on, but not the cache or the import reports;
    // the clone builds its own mesh because ivalid is NEVER.
    clone->position.lastScale = position.lastScale;
    clone->optionsFlag = optionsFlag;
    clone->importerOptionsByExt = importerOptionsByExt;
    clone->sequence = sequence;
    // Follows the copy of the sequence, which the watch reads through WatchedSequence.
    clone->watch.Renew();
    clone->ivalid = NEVER;
    return clone;
}

int Korvane::RenderBegin(TimeValue, unsigned long) {
    // While this is set, ImportFile puts nothing in the cache and leaves new meshes to its caller.
    rendering = true;
    return 1;
}

int Korvane::RenderEnd(TimeValue t) {
    // Cleared before UpdateMesh, so that imports of this rebuild may be cached again.
    rendering = false;
    ivalid = NEVER;
    UpdateMesh(t);
    return 1;
}

Mesh* Korvane::GetRenderMesh(TimeValue t, INode* inode, View& view, bool& needDelete) {
    // Forces a build for t even if the present mesh would still be valid.
    ivalid = NEVER;
    UpdateMesh(t);
    return SimpleObject2::GetRenderMesh(t, inode, view, needDelete);
}

void Korvane::InvalidateUI() {
    if (pblock2) pblock2->GetDesc()->InvalidateUI();
}

void Korvane::OnNodeNotification(void* param, NotifyInfo* info) {
    auto* self = static_cast<Korvane*>(param);
    // The null test matters: without it, a notification without a node would match an object for
    // which FindNode finds none.
    if (info && info->callParam && info->callParam == self->FindNode()) self->ivalid = NEVER;
}

void Korvane::OnRestyleNotification(void* param, NotifyInfo*) { static_cast<Korvane*>(param)->rollups.Restyle(); }

bool Korvane::UseSequenceMaterial() const { return ParamInt(kParamUseSequenceMaterial) != 0; }

void Korvane::MarkAssigningMaterial(bool assigning) {
    if (assigning)
        SetAFlag(kFlagAssigningMaterial);
    else
        ClearAFlag(kFlagAssigningMaterial);
}
