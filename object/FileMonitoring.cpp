// Watching the linked file and the material files for changes.
#include "object/Korvane.h"
#include "plugin/ParamBlock.h"
#include "sequence/WatchPlan.h"

int64_t Korvane::WatchFile(const std::wstring&) { return 0; }
void Korvane::SetFileWatchPaused(int64_t, bool) {}

void Korvane::ApplyMonitorFile() {
    const std::wstring linked = pblock2 ? pblock2->GetAssetUser(kParamFilename).GetFileName() : std::wstring();
    if (fileWatchId != 0 && WatchPlanFor(sequence, linked).followsMonitorFile)
        SetFileWatchPaused(fileWatchId, !ParamInt(kParamMonitorFile));
}

void Korvane::ApplyMonitorMaterial() {
    const bool paused = !ParamInt(kParamMonitorMaterial);
    for (int64_t id : materialWatchIds) SetFileWatchPaused(id, paused);
}

void Korvane::RegisterMaterialWatches(const MaterialSet&) {}
