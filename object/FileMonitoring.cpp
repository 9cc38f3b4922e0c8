// Watching the linked file and the material files for changes.
#include "object/Korvane.h"
#include "plugin/ParamBlock.h"
#include "sequence/WatchPlan.h"
#include "watch/FileWatchCb.h"
#include "watch/GetFileWatch.h"

int64_t Korvane::WatchFile(const std::wstring& path) {
    return static_cast<int64_t>(GetFileWatch()->AddFile(path.c_str(), watchCallback));
}

void Korvane::SetFileWatchPaused(int64_t id, bool paused) {
    if (id == 0) return;
    if (paused)
        GetFileWatch()->PauseFile(static_cast<uint64_t>(id));
    else
        GetFileWatch()->ResumeFile(static_cast<uint64_t>(id));
}

void Korvane::ApplyMonitorFile() {
    const std::wstring linked = pblock2 ? pblock2->GetAssetUser(kParamFilename).GetFileName() : std::wstring();
    if (fileWatchId != 0 && WatchPlanFor(sequence, linked).followsMonitorFile)
        SetFileWatchPaused(fileWatchId, !ParamInt(kParamMonitorFile));
}

void Korvane::ApplyMonitorMaterial() {
    if (sequence.Count() != 1 || sequence.IsListFile() || !appliedMaterials.monitorable) return;
    const bool on = ParamInt(kParamMonitorMaterial) && ParamInt(kParamUseSequenceMaterial);
    for (int64_t id : materialWatchIds) SetFileWatchPaused(id, !on);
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
    if (fileWatchId != 0) watch->RemoveFile(static_cast<uint64_t>(fileWatchId));
    for (int64_t id : materialWatchIds) watch->RemoveFile(static_cast<uint64_t>(id));
    for (int64_t id : forgottenWatchIds) watch->RemoveFile(static_cast<uint64_t>(id));
    fileWatchId = 0;
    materialWatchIds.clear();
    forgottenWatchIds.clear();
}
