// Watching the linked file and the material files for changes.
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "sequence/WatchPlan.h"
#include "object/FileWatchCb.h"
#include "watch/GetFileWatch.h"

WatchId Korvane::WatchFile(const std::wstring& path) { return GetFileWatch()->AddFile(path.c_str(), watches.callback); }

void Korvane::SetFileWatchPaused(WatchId id, bool paused) {
    if (id == kNoWatch) return;
    if (paused)
        GetFileWatch()->PauseFile(id);
    else
        GetFileWatch()->ResumeFile(id);
}

void Korvane::ApplyMonitorFile() {
    const std::wstring linked = pblock2 ? pblock2->GetAssetUser(kParamFilename).GetFileName() : std::wstring();
    if (watches.file != kNoWatch && WatchPlanFor(sequence, linked).followsMonitorFile)
        SetFileWatchPaused(watches.file, !ParamInt(kParamMonitorFile));
}

void Korvane::ApplyMonitorMaterial() {
    if (sequence.Count() != 1 || sequence.IsListFile() || !appliedMaterials.monitorable) return;
    const bool on = ParamInt(kParamMonitorMaterial) && ParamInt(kParamUseSequenceMaterial);
    for (WatchId id : watches.materials) SetFileWatchPaused(id, !on);
}

void Korvane::RegisterMaterialWatches(const MaterialSet& set) {
    // Earlier ids are forgotten, not removed: the callback ignores ids the object no longer holds.
    watches.forgotten.insert(watches.forgotten.end(), watches.materials.begin(), watches.materials.end());
    watches.materials.clear();
    if (!sequence.IsListFile())
        for (const std::wstring& name : set.materialFiles)
            if (!name.empty()) watches.materials.push_back(WatchFile(name));
    ApplyMonitorMaterial();
}

void Korvane::ReleaseWatches() {
    if (watches.file == 0 && watches.materials.empty() && watches.forgotten.empty()) return;
    IFileWatch* watch = GetFileWatch();
    if (watches.file != kNoWatch) watch->RemoveFile(watches.file);
    for (WatchId id : watches.materials) watch->RemoveFile(id);
    for (WatchId id : watches.forgotten) watch->RemoveFile(id);
    watches.file = kNoWatch;
    watches.materials.clear();
    watches.forgotten.clear();
}
