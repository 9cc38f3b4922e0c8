#include "apps/studio/ShownImportFailure.h"

#include "api/KorvaneState.h"
#include "host/INode.h"
#include "host/Object.h"

std::wstring ShownImportFailure(INode* node, TimeValue t) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    auto* state =
        obj ? static_cast<IKorvaneState*>(obj->GetInterface(KORVANE_STATE_INTERFACE_ID)) : nullptr;
    if (!state || state->FileCount() == 0) return {};
    // The file shown: the only one, or the nearer of the two a blend mixes.
    const SequencePosition p = state->PositionAt(t);
    const int32_t index = state->FileCount() == 1 ? 0 : p.fraction >= 0.5f ? p.indexB : p.indexA;
    return index == kNoFile ? std::wstring() : state->LastImport(index).error;
}
