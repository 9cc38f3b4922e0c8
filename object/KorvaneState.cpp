/*
 * Answers a host program's queries by reading the live object through the reference k. Many calls
 * simply forward to the sequence or to a counter, while the cached meshes and materials are looked
 * up under cacheLock. PositionAt and SetImporterOptions also change the object.
 */
#include "object/KorvaneState.h"

#include "object/Korvane.h"
#include "platform/Text.h"

// The order of the tests decides: a list file is recognised before digits are counted, so one with
// digits in its name is still ObjectFileList.
SequenceKind KorvaneState::Kind() {
    if (k.sequence.Name().empty()) return SequenceKind::None;
    if (k.sequence.IsListFile()) return SequenceKind::ObjectFileList;
    return k.sequence.DigitCount() > 0 ? SequenceKind::Numbered : SequenceKind::SingleFile;
}

std::wstring KorvaneState::SequenceName() { return k.sequence.Name(); }
int32_t KorvaneState::FileCount() { return k.sequence.Count(); }
// An index without a path gives an empty string.
std::wstring KorvaneState::FilePath(int32_t index) { return k.sequence.PathAt(index).value_or(L""); }
int32_t KorvaneState::QuarterTurns(int32_t index) { return k.sequence.QuarterTurnsAt(index); }
float KorvaneState::FileScale(int32_t index) { return k.sequence.ScaleAt(index); }

// MapTime stores its result in k.position, so it has to run before the fields are copied; the
// index comes only as its return value.
SequencePosition KorvaneState::PositionAt(TimeValue t) {
    SequencePosition p;
    p.index = k.MapTime(t);
    p.indexA = k.position.indexA;
    p.indexB = k.position.indexB;
    p.fraction = k.position.fraction;
    p.beforeRange = k.position.beforeRange;
    p.afterRange = k.position.afterRange;
    return p;
}

bool KorvaneState::InterpolationOk() { return k.interpolationOk; }
BlendResult KorvaneState::LastBlend() { return k.lastBlend; }
bool KorvaneState::FileExists() { return k.FileExists(); }
int32_t KorvaneState::ImportCount() { return k.importCount; }
int32_t KorvaneState::SuccessfulImportCount() { return k.successfulImportCount; }
ImportReport KorvaneState::LastImport(int32_t index) {
    return k.importReports.At(index);
}

std::vector<int32_t> KorvaneState::CachedIndices() {
    std::lock_guard lock(k.cache.cacheLock);
    std::vector<int32_t> indices;
    for (const auto& [index, mesh] : k.cache.meshCache.Meshes()) indices.push_back(static_cast<int32_t>(index));
    return indices;
}

const Mesh* KorvaneState::CachedMesh(int32_t index) {
    std::lock_guard lock(k.cache.cacheLock);
    return k.cache.meshCache.FindMesh(static_cast<uint64_t>(index));
}

MaterialSet KorvaneState::CachedMaterials(int32_t index) {
    std::lock_guard lock(k.cache.cacheLock);
    return k.cache.meshCache.CopyMaterials(static_cast<uint64_t>(index));
}

float KorvaneState::LastRunSeconds() { return k.cache.lastRunSeconds; }

// The upper-cased extension is the key, so "obj" and "OBJ" share one entry and a later call
// replaces the earlier options.
void KorvaneState::SetImporterOptions(const std::wstring& extension, const std::wstring& options) {
    k.importerOptionsByExt[platform::ToUpperAscii(extension)] = options;
}
