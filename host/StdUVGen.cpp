/*
 * Saves the UV settings as one chunk after the base class's data and reads them back in the same
 * order.
 */
#include "host/StdUVGen.h"

#include "host/HostClasses.h"

namespace {
constexpr USHORT kValuesChunk = 0x4200;
}

IOResult StdUVGen::Save(ISave* isave) {
    MtlBase::Save(isave);
    isave->BeginChunk(kValuesChunk);
    // This order is the stored layout, so LoadChunk has to list the fields alike.
    for (float v : {uOffset, vOffset, uTiling, vTiling}) WriteValue(*isave, v);
    WriteValue(*isave, static_cast<int32_t>(realWorldScale));
    isave->EndChunk();
    return IO_OK;
}

IOResult StdUVGen::LoadChunk(ILoad* iload) {
    if (iload->CurChunkID() != kValuesChunk) return MtlBase::LoadChunk(iload);
    int32_t rws = 0;
    for (float* v : {&uOffset, &vOffset, &uTiling, &vTiling})
        if (ReadValue(*iload, *v) != IO_OK) return IO_ERROR;
    if (ReadValue(*iload, rws) != IO_OK) return IO_ERROR;
    // Loading assigns the fields directly and not through Set, so it sends no change notice.
    realWorldScale = rws;
    return IO_OK;
}

ClassDesc2& GetStdUVGenDesc() {
    static HostClassDesc<StdUVGen> desc(L"StdUVGen", UVGEN_CLASS_ID, STD_UVGEN_CLASS_ID);
    return desc;
}
