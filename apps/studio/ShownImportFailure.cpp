/*
 * Builds the short notes on a node's shown file: why its import failed, that it was reloaded, or
 * that its import was cancelled. Each function finds the object's published state, picks the file
 * shown at t, and returns an empty string when either is missing.
 */
#include "apps/studio/ShownImportFailure.h"

#include "api/KorvaneState.h"
#include "host/INode.h"
#include "host/Object.h"

using korvane::kNoFile;
using korvane::SequencePosition;

namespace {

IKorvaneState* StateOf(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    return obj ? static_cast<IKorvaneState*>(obj->GetInterface(KORVANE_STATE_INTERFACE_ID)) : nullptr;
}

// The file shown: the only one, or the nearer of the two a blend mixes; kNoFile for none.
int32_t ShownIndex(IKorvaneState& state, TimeValue t) {
    // Checked first, so no position is asked of an empty sequence.
    if (state.FileCount() == 0) return kNoFile;
    const SequencePosition p = state.PositionAt(t);
    // A single file is index 0 whatever the position. Otherwise a fraction of 0.4 picks indexA,
    // and 0.5 already picks indexB.
    return state.FileCount() == 1 ? 0 : p.fraction >= 0.5f ? p.indexB : p.indexA;
}

std::wstring FileName(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    // Either slash ends the folder part: "a/b\c.bin" gives "c.bin".
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::wstring ShownImportFailure(INode* node, TimeValue t) {
    IKorvaneState* state = StateOf(node);
    const int32_t index = state ? ShownIndex(*state, t) : kNoFile;
    return index == kNoFile ? std::wstring() : state->LastImport(index).error;
}

std::wstring ShownReload(INode* node, TimeValue t) {
    IKorvaneState* state = StateOf(node);
    const int32_t index = state ? ShownIndex(*state, t) : kNoFile;
    if (index == kNoFile || state->ReloadCount() == 0) return {};
    const std::wstring path = state->FilePath(index);
    // An empty path is refused before the comparison, as it would match an empty reloaded name.
    if (path.empty() || path != state->ReloadedFile()) return {};
    return L"reloaded " + FileName(path);
}

std::wstring ShownImportCancel(INode* node, TimeValue t) {
    IKorvaneState* state = StateOf(node);
    const int32_t index = state ? ShownIndex(*state, t) : kNoFile;
    if (index == kNoFile || !state->LastImport(index).cancelled) return {};
    return L"import of " + FileName(state->FilePath(index)) + L" cancelled";
}
