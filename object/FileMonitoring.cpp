// Watching the linked file and the material files for changes.
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "sequence/WatchPlan.h"
#include "object/FileWatchCb.h"
#include "watch/GetFileWatch.h"

WatchId Korvane::WatchFile(const std::wstring& path) { return GetFileWatch()->AddFile(path.c_str(), watchCallback); }

void Korvane::SetFileWatchPaused(WatchId id, bool paused) {
    if (id == kNoWatch) return;
    if (paused)
        GetFileWatch()->PauseFile(id);
    else
        GetFileWatch()->ResumeFile(id);
}

void Korvane::ApplyMonitorFile() {
    const std::wstring linked = pblock2 ? pblock2->GetAssetUser(kParamFilename).GetFileName() : std::wstring();
    if (fileWatchId != kNoWatch && WatchPlanFor(sequence, linked).followsMonitorFile)
        SetFileWatchPaused(fileWatchId, !ParamInt(kParamMonitorFile));
}

void Korvane::ApplyMonitorMaterial() {
    if (sequence.Count() != 1 || sequence.IsListFile() || !appliedMaterials.monitorable) return;
    const bool on = ParamInt(kParamMonitorMaterial) && ParamInt(kParamUseSequenceMaterial);
    for (WatchId id : materialWatchIds) SetFileWatchPaused(id, !on);
}

void Korvane::RegisterMaterialWatches(const MaterialSet& set) {
    // Earlier ids are forgotten, not removed: the callback ignores ids the object no longer holds.
    forgottenWatchIds.insert(forgottenWatchIds.end(), materialWatchIds.begin(), materialWatchIds.end());
    materialWatchIds.clear();
    if (!sequence.IsListFile())
        for (const std::wstring& name : set.materialFiles)
            if (!name.empty()) materialWatchIds.push_back(WatchFile(name));
    ApplyMonitorMaterial();
}

void Korvane::ReleaseWatches() {
    if (fileWatchId == 0 && materialWatchIds.empty() && forgottenWatchIds.empty()) return;
    IFileWatch* watch = GetFileWatch();
    if (fileWatchId != kNoWatch) watch->RemoveFile(fileWatchId);
    for (WatchId id : materialWatchIds) watch->RemoveFile(id);
    for (WatchId id : forgottenWatchIds) watch->RemoveFile(id);
    fileWatchId = kNoWatch;
    materialWatchIds.clear();
    forgottenWatchIds.clear();
}
