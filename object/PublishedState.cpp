/*
 * Answers a host program's questions directly from the Korvane it was built with and keeps no
 * copies, so an answer reflects the object at the moment of the call. The questions about cached
 * entries hold the cache's lock while they look; the other methods take no lock here. PositionAt
 * and SetImporterOptions do more than read: the first runs the object's own position update, the
 * second stores options in the object.
 */
#include "object/PublishedState.h"

#include "object/Korvane.h"
#include "platform/Text.h"

using korvane::BlendResult;
using korvane::SequencePosition;

// The order of the tests decides: a list file is reported as a list even if its name has digits,
// and digits count only for other names.
SequenceKind PublishedState::Kind() {
    if (k.sequence.Name().empty()) return SequenceKind::None;
    if (k.sequence.IsListFile()) return SequenceKind::ObjectFileList;
    return k.sequence.DigitCount() > 0 ? SequenceKind::Numbered : SequenceKind::SingleFile;
}

std::wstring PublishedState::SequenceName() { return k.sequence.Name(); }
int32_t PublishedState::FileCount() { return k.sequence.Count(); }
std::wstring PublishedState::FilePath(int32_t index) { return k.sequence.PathAt(index).value_or(L""); }
int32_t PublishedState::QuarterTurns(int32_t index) { return k.sequence.QuarterTurnsAt(index); }
float PublishedState::FileScale(int32_t index) { return k.sequence.ScaleAt(index); }

// The update must come first, since it is what brings the mapped position to t.
SequencePosition PublishedState::PositionAt(TimeValue t) {
    k.UpdatePosition(t);
    return k.position.mapped;
}

bool PublishedState::InterpolationOk() { return k.interpolationOk; }
BlendResult PublishedState::LastBlend() { return k.lastBlend; }
std::wstring PublishedState::BlendRefusal() {
    return k.lastBlend == BlendResult::Refused ? RefusalText(k.blendPair.Last()) : std::wstring();
}
bool PublishedState::FileExists() { return k.FileExists(); }
int32_t PublishedState::ImportCount() { return k.importCount; }
int32_t PublishedState::SuccessfulImportCount() { return k.successfulImportCount; }
ImportReport PublishedState::LastImport(int32_t index) {
    return k.importReports.At(index);
}

// Copies the keys under the lock, so the caller can walk the result while the cache changes.
std::vector<int32_t> PublishedState::CachedIndices() {
    std::lock_guard lock(k.cache.Lock());
    std::vector<int32_t> indices;
    for (const auto& [index, mesh] : k.cache.Cache().Meshes()) indices.push_back(static_cast<int32_t>(index));
    return indices;
}

const Mesh* PublishedState::CachedMesh(int32_t index) {
    std::lock_guard lock(k.cache.Lock());
    return k.cache.Cache().FindMesh(static_cast<uint64_t>(index));
}

MaterialSet PublishedState::CachedMaterials(int32_t index) {
    std::lock_guard lock(k.cache.Lock());
    return k.cache.Cache().CopyMaterials(static_cast<uint64_t>(index));
}

float PublishedState::LastRunSeconds() { return k.cache.LastRunSeconds(); }
std::wstring PublishedState::ReloadedFile() { return k.reloadedFile; }
int32_t PublishedState::ReloadCount() { return k.reloadCount; }

void PublishedState::SetImporterOptions(const std::wstring& extension, const std::wstring& options) {
    // The key is upper-cased as in Korvane::Load, so "obj" and "OBJ" share one entry and the later
    // call replaces the earlier options.
    k.importerOptionsByExt[platform::ToUpperAscii(extension)] = options;
}
