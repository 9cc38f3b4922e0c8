/*
 * Sub-material slots are held as references, and their count is saved in a chunk after the base
 * class's own.
 */
#include "host/MultiMtl.h"

#include "host/HostClasses.h"

namespace {
constexpr USHORT kSlotCountChunk = 0x4100;
// More slots than any scene uses; a count beyond it is damage.
constexpr uint32_t kMaxSlots = 65536;
}  // namespace

// Release the references here, while subs still exists and virtual calls still reach this class's
// overrides.
MultiMtl::~MultiMtl() { DeleteAllRefs(); }

void MultiMtl::SetNumSubMtls(int n) {
    if (n < 0) return;
    // Release the dropped slots before the resize, since SetReference ignores indices past the
    // end. Going from 5 slots to 3 clears 4, then 3.
    for (int i = NumSubMtls() - 1; i >= n; --i) ReplaceReference(i, nullptr);
    subs.resize(static_cast<size_t>(n), nullptr);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

void MultiMtl::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < NumSubMtls()) subs[i] = dynamic_cast<Mtl*>(target);
}

IOResult MultiMtl::Save(ISave* isave) {
    MtlBase::Save(isave);
    isave->BeginChunk(kSlotCountChunk);
    WriteValue(*isave, static_cast<uint32_t>(subs.size()));
    isave->EndChunk();
    return IO_OK;
}

IOResult MultiMtl::LoadChunk(ILoad* iload) {
    if (iload->CurChunkID() != kSlotCountChunk) return MtlBase::LoadChunk(iload);
    uint32_t n = 0;
    // Checking the limit before the resize keeps a damaged count from asking for a huge
    // allocation.
    if (ReadValue(*iload, n) != IO_OK || n > kMaxSlots) return IO_ERROR;
    SetNumSubMtls(static_cast<int>(n));
    return IO_OK;
}

ClassDesc2& GetMultiMtlDesc() {
    static HostClassDesc<MultiMtl> desc(L"MultiMaterial", MATERIAL_CLASS_ID, MULTI_MATERIAL_CLASS_ID);
    return desc;
}
