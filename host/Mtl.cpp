/*
 * Materials save their name and flag word as two chunks; loading walks the chunks to the end and
 * hands each to the virtual LoadChunk, so that subclasses can read their own.
 */
#include "host/Mtl.h"

#include "host/Interface.h"

namespace {
constexpr USHORT kNameChunk = 0x4000;
constexpr USHORT kFlagsChunk = 0x4001;
constexpr ULONG kMaxNameUnits = 1024;
}  // namespace

IOResult MtlBase::Save(ISave* isave) {
    isave->BeginChunk(kNameChunk);
    WriteText(*isave, name);
    isave->EndChunk();
    isave->BeginChunk(kFlagsChunk);
    WriteValue(*isave, mtlFlags);
    isave->EndChunk();
    return IO_OK;
}

IOResult MtlBase::Load(ILoad* iload) {
    for (;;) {
        const IOResult open = iload->OpenChunk();
        // Running out of chunks is the normal way out of the loop.
        if (open != IO_OK) return open == IO_END ? IO_OK : IO_ERROR;
        const IOResult result = LoadChunk(iload);
        // Close the chunk before looking at the result, so that a failed read doesn't leave it
        // open.
        iload->CloseChunk();
        if (result != IO_OK) return IO_ERROR;
    }
}

IOResult MtlBase::LoadChunk(ILoad* iload) {
    switch (iload->CurChunkID()) {
        case kNameChunk: return ReadText(*iload, name, kMaxNameUnits);
        case kFlagsChunk: return ReadValue(*iload, mtlFlags);
        default: return IO_OK;
    }
}

void Interface::ActivateTexture(Texmap* tx, Mtl* mtl, int) {
    if (!tx || !mtl) return;
    tx->SetMtlFlag(MTL_TEX_DISPLAY_ENABLED);
    mtl->SetMtlFlag(MTL_TEX_DISPLAY_ENABLED);
}
