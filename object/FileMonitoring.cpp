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

namespace {
// A writer's open can hide behind another's (the kernel merges equal events in a row); its
// truncation is reported once its blocks are freed, about a millisecond later. Asking again no
// sooner than this after an answer lets that report arrive.
constexpr auto kTruncationReported = std::chrono::milliseconds(10);
// A reload set aside for a change that no close follows is tried again after the first delay,
// then after twice as long each time, this many times at most.
constexpr auto kFirstRetryDelay = std::chrono::milliseconds(20);
constexpr int kMaxRetries = 8;

bool NothingChanged(const platform::FileWrites& earlier, const platform::FileWrites& later) {
    return !later.underWay && later.serial == earlier.serial && later.stamp == earlier.stamp;
}
}  // namespace

void Korvane::LinkedFileChanged(bool again) {
    position.lastIndex = kNoFile;
    watches.reloadDue = true;
    if (again) return;
    ++watches.changes;
    watches.retries = 0;
}

std::optional<Korvane::ReloadCheck> Korvane::CheckBeforeReload(int index) {
    if (!std::exchange(watches.reloadDue, false) || index != 0 || sequence.Count() != 1 || sequence.IsListFile() ||
        watches.file == kNoWatch || !ParamInt(kParamMonitorFile))
        return std::nullopt;
    IFileWatch* watch = GetFileWatch();
    ReloadCheck check;
    check.asked = std::chrono::steady_clock::now();
    const std::optional<platform::FileWrites> first = watch->WritesOf(watches.file);
    if (!first) return std::nullopt;
    check.first = check.before = *first;
    if (first->opened && !first->underWay) {
        // Open with nothing written: look again once a truncation would have been reported.
        std::this_thread::sleep_until(check.asked + kTruncationReported);
        check.asked = std::chrono::steady_clock::now();
        const std::optional<platform::FileWrites> again = watch->WritesOf(watches.file);
        if (!again) return std::nullopt;
        check.before = *again;
        // Empty, it may be a writer's truncation whose report is slow to come (the blocks are
        // still being freed); the open's close tells.
        check.openHarmless = NothingChanged(*first, *again) && again->stamp.size > 0;
    }
    return check;
}

bool Korvane::ReadRacedAChange(ReloadCheck& check) {
    std::this_thread::sleep_until(check.asked + kTruncationReported);
    const std::optional<platform::FileWrites> after = GetFileWatch()->WritesOf(watches.file);
    if (!after) return false;
    const platform::FileWrites before = std::exchange(check.before, *after);
    // An open found harmless before the read is the same open still, or a later one whose writes
    // show in the state or the reports by now.
    return check.openHarmless ? !NothingChanged(before, *after) : !platform::ReadOneSave(before, *after);
}

void Korvane::NoteSuperseded(int index, const std::wstring& reason, const ReloadCheck& check) {
    ImportReport report;
    report.error = reason;
    report.superseded = true;
    const std::wstring path = sequence.PathAt(index).value_or(L"");
    const wchar_t* gave = reason.empty() ? L"" : L"; the read gave: ";
    // A write under way closes, and a report since the first question brings its own reaction;
    // a touch, a mode change or an open whose close the kernel lost bring nothing.
    if (check.before.underWay || check.before.serial != check.first.serial) {
        report.next = ImportReport::Next::SaveCloses;
        GetVerbose().Print(2, 0, node, L"%ls: a save of it was under way, the reload waits for its close%ls%ls",
                           path.c_str(), gave, reason.c_str());
    } else if (watches.retries < kMaxRetries) {
        report.next = ImportReport::Next::ReadAgain;
        const auto delay = kFirstRetryDelay * (1 << watches.retries++);
        watches.callback->RetryLater(watches.changes, delay);
        GetVerbose().Print(2, 0, node, L"%ls: it changed while it was read, read again in %d ms%ls%ls", path.c_str(),
                           static_cast<int>(delay.count()), gave, reason.c_str());
    } else {
        report.next = ImportReport::Next::GaveUp;
        GetVerbose().Print(1, 0, node, L"%ls: it kept changing while it was read; the mesh shown is of an earlier save",
                           path.c_str());
    }
    importReports.Keep(index, std::move(report));
}

void Korvane::RetryReload(uint64_t changes) {
    if (changes != watches.changes || watches.file == kNoWatch || !ParamInt(kParamMonitorFile)) return;
    FileWatchCb::React(*this, watches.file, true);
}

void Korvane::SetFileWatchPaused(WatchId id, bool paused) {
    if (id == kNoWatch) return;
    if (paused)
        GetFileWatch()->PauseFile(id);
    else
        GetFileWatch()->ResumeFile(id);
}

void Korvane::UpdateMonitoring() {
    ++watches.changes;  // a retry for the list before is for nothing now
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
    const bool on = sequence.Count() == 1 && !sequence.IsListFile() && currentMaterials.monitorable &&
                    ParamInt(kParamMonitorMaterial) && ParamInt(kParamUseSequenceMaterial);
    // Nothing is registered while it is off: objects that do not watch materials cost the
    // watcher nothing. Turned off later, the watches are paused.
    if (on && watches.materials.empty())
        for (const std::wstring& name : currentMaterials.materialFiles)
            if (!name.empty()) watches.materials.push_back(WatchFile(name));
    for (WatchId id : watches.materials) SetFileWatchPaused(id, !on);
}

void Korvane::RegisterMaterialWatches() {
    // Earlier ids are forgotten, not removed: the callback ignores ids the object no longer holds.
    watches.forgotten.insert(watches.forgotten.end(), watches.materials.begin(), watches.materials.end());
    watches.materials.clear();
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
