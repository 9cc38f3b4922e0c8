// Watching the linked file and the material files for changes.
#include <chrono>
#include <thread>
#include <utility>

#include "object/Korvane.h"
#include "cache/Verbose.h"
#include "api/ParamIds.h"
#include "sequence/WatchPlan.h"
#include "object/FileWatchCb.h"
#include "watch/GetFileWatch.h"

WatchId Korvane::WatchFile(const std::wstring& path) { return GetFileWatch()->AddFile(path.c_str(), watches.callback); }

void Korvane::LinkedFileChanged() {
    position.lastIndex = kNoFile;
    watches.reloadDue = true;
}

std::optional<platform::FileWrites> Korvane::WritesBeforeReload(int index) {
    if (!std::exchange(watches.reloadDue, false) || index != 0 || sequence.Count() != 1 || sequence.IsListFile() ||
        watches.file == kNoWatch || !ParamInt(kParamMonitorFile))
        return std::nullopt;
    watches.reloadAsked = std::chrono::steady_clock::now();
    return GetFileWatch()->WritesOf(watches.file);
}

bool Korvane::ReadRacedASave(const std::optional<platform::FileWrites>& before) {
    if (!before) return false;
    // A writer's open can hide behind another's (the kernel merges equal events in a row); its
    // truncation is reported once its blocks are freed, about a millisecond later. Asking again no
    // sooner than this after the first answer lets that report arrive.
    constexpr auto kTruncationReported = std::chrono::milliseconds(10);
    std::this_thread::sleep_until(watches.reloadAsked + kTruncationReported);
    const std::optional<platform::FileWrites> after = GetFileWatch()->WritesOf(watches.file);
    return after && !platform::ReadOneSave(*before, *after);
}

void Korvane::NoteSuperseded(int index, const std::wstring& reason) {
    ImportReport report;
    report.error = reason;
    report.superseded = true;
    // Not the file's fault: the save under way reloads it at its close.
    GetVerbose().Print(2, 0, node, L"%ls: a save of it was under way, the reload waits for its close%ls%ls",
                       sequence.PathAt(index).value_or(L"").c_str(), reason.empty() ? L"" : L"; the read gave: ",
                       reason.c_str());
    importReports.Keep(index, std::move(report));
}

void Korvane::SetFileWatchPaused(WatchId id, bool paused) {
    if (id == kNoWatch) return;
    if (paused)
        GetFileWatch()->PauseFile(id);
    else
        GetFileWatch()->ResumeFile(id);
}

void Korvane::UpdateMonitoring() {
    if (watches.file != kNoWatch) watches.forgotten.push_back(watches.file);
    watches.file = kNoWatch;
    ApplyMonitorFile();
}

void Korvane::ApplyMonitorFile() {
    const std::wstring linked = pblock2 ? pblock2->GetAssetUser(kParamFilename).GetFileName() : std::wstring();
    const WatchPlan plan = WatchPlanFor(sequence, linked);
    if (plan.path.empty()) return;
    const bool on = !plan.followsMonitorFile || ParamInt(kParamMonitorFile);
    // A paused watch is not registered: objects made with monitoring off cost the watcher nothing.
    if (watches.file == kNoWatch) {
        if (on) watches.file = WatchFile(plan.path);
    } else if (plan.followsMonitorFile) {
        SetFileWatchPaused(watches.file, !on);
    }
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
