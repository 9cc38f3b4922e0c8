#include "object/LinkedFileWatch.h"

#include <algorithm>
#include <unordered_set>

#include "verbose/Verbose.h"
#include "host/MainThread.h"
#include "sequence/WatchPlan.h"
#include "watch/GetFileWatch.h"

namespace korvane {

namespace {

// A reload set aside for a change that no close follows is tried again after the first delay,
// then after twice as long each time, this many times at most.
constexpr auto kFirstRetryDelay = std::chrono::milliseconds(20);
constexpr int kMaxRetries = 8;

void SetPaused(WatchId id, bool paused) {
    if (id == kNoWatch) return;
    if (paused)
        GetFileWatch()->PauseFile(id);
    else
        GetFileWatch()->ResumeFile(id);
}

}  // namespace

// The watcher calls it on its dispatch thread; the reaction runs on the main thread, where the
// scene lives, and does nothing once the watch is gone.
class LinkedFileWatch::WatchCallback : public FileWatchCallback {
public:
    explicit WatchCallback(LinkedFileWatch* watch) : alive(std::make_shared<LinkedFileWatch*>(watch)) {}
    ~WatchCallback() override { *alive = nullptr; }

    void FileModified(WatchId id) override {
        host::PostToMainThread([alive = alive, id] {
            if (LinkedFileWatch* watch = *alive) watch->React(id);
        });
    }
    // The watch follows the name, not the file: editors rename the file away and write a new one
    // under the name, whose close reloads. The file renamed away is no longer the linked one.
    bool FileRenamed(WatchId, const std::wstring&) override { return true; }
    void FileAdded(WatchId id, const std::wstring&) override { FileModified(id); }
    bool FileRemoved(WatchId id) override {
        FileModified(id);
        return true;
    }

    void RetryLater(uint64_t changes, std::chrono::milliseconds delay) {
        host::PostToMainThreadAfter(delay, [alive = alive, changes] {
            if (LinkedFileWatch* watch = *alive) watch->Retry(changes);
        });
    }

private:
    std::shared_ptr<LinkedFileWatch*> alive;  // shared with queued reactions; null once the watch is gone
};

LinkedFileWatch::LinkedFileWatch(Owner& o) : owner(o), callback(std::make_unique<WatchCallback>(this)) {}

LinkedFileWatch::~LinkedFileWatch() { ReleaseAll(); }

FileWatchCallback& LinkedFileWatch::Callback() { return *callback; }

WatchId LinkedFileWatch::WatchFile(const std::wstring& path) { return GetFileWatch()->AddFile(path.c_str(), callback.get()); }

void LinkedFileWatch::Renew() {
    ++changes;  // a retry for the list before is for nothing now
    std::vector<WatchId> before = std::exchange(ids.files, {});
    before.push_back(std::exchange(ids.file, kNoWatch));
    ApplyMonitorFile();
    Release(before);
}

void LinkedFileWatch::ApplyMonitorFile() {
    const FileSequence& sequence = owner.WatchedSequence();
    const WatchPlan plan = WatchPlanFor(sequence, owner.LinkedFileName());
    const bool monitored = owner.MonitorFile();
    if (!plan.path.empty()) {
        const bool on = !plan.followsMonitorFile || monitored;
        // A paused watch is not registered: objects made with monitoring off cost the watcher nothing.
        if (ids.file == kNoWatch) {
            if (on) ids.file = WatchFile(plan.path);
        } else if (plan.followsMonitorFile) {
            SetPaused(ids.file, !on);
        }
    }
    if (sequence.Count() < 2) return;
    if (ids.files.empty()) {
        if (!monitored) return;
        ids.files.reserve(static_cast<size_t>(sequence.Count()));
        for (int32_t i = 0; i < sequence.Count(); ++i) ids.files.push_back(WatchFile(sequence.PathAt(i).value_or(L"")));
    } else {
        for (WatchId id : ids.files) SetPaused(id, !monitored);
    }
}

void LinkedFileWatch::ApplyMonitorMaterial(bool on, const MaterialSet& current) {
    // Nothing is registered while it is off: objects that do not watch materials cost the
    // watcher nothing. Turned off later, the watches are paused.
    if (on && ids.materials.empty())
        for (const std::wstring& name : current.materialFiles)
            if (!name.empty()) ids.materials.push_back(WatchFile(name));
    for (WatchId id : ids.materials) SetPaused(id, !on);
}

void LinkedFileWatch::RenewMaterialWatches(bool on, const MaterialSet& current) {
    const std::vector<WatchId> before = std::exchange(ids.materials, {});
    ApplyMonitorMaterial(on, current);
    Release(before);
}

void LinkedFileWatch::Release(const std::vector<WatchId>& before) {
    // Registering a path again gives its id back: only the ids no longer held go. Reactions to
    // them still queued find an id the watch does not hold and do nothing.
    std::unordered_set<WatchId> held(ids.files.begin(), ids.files.end());  // a sequence may be long
    held.insert(ids.materials.begin(), ids.materials.end());
    held.insert(ids.file);
    for (WatchId id : before)
        if (id != kNoWatch && !held.contains(id)) GetFileWatch()->RemoveFile(id);
}

void LinkedFileWatch::React(WatchId id, bool again) {
    if (owner.Gone()) return;
    if (id == kNoWatch) return;
    const bool linkedFile = id == ids.file;
    const bool materialFile = std::find(ids.materials.begin(), ids.materials.end(), id) != ids.materials.end();
    // A list may name one file more than once: each of its indices changed.
    std::vector<int32_t> indices;
    for (size_t i = 0; i < ids.files.size(); ++i)
        if (ids.files[i] == id) indices.push_back(static_cast<int32_t>(i));
    if (!linkedFile && !materialFile && indices.empty()) return;

    IFileWatch* watch = GetFileWatch();
    watch->PauseFile(id);
    if (!indices.empty()) {
        for (int32_t index : indices) owner.SequenceFileChanged(index);
    } else if (linkedFile) {
        reloadDue = true;
        if (!again) {
            ++changes;
            retries = 0;
        }
        owner.LinkedFileChanged();
    } else {
        owner.MaterialFilesChanged();
    }
    watch->ResumeFile(id);
}

std::optional<ReloadCheck> LinkedFileWatch::CheckBeforeReload(int index) {
    const FileSequence& sequence = owner.WatchedSequence();
    if (!std::exchange(reloadDue, false) || index != 0 || sequence.Count() != 1 || sequence.IsListFile() ||
        ids.file == kNoWatch || !owner.MonitorFile())
        return std::nullopt;
    return korvane::CheckBeforeReload(*GetFileWatch(), ids.file);
}

bool LinkedFileWatch::ReadRacedAChange(ReloadCheck& check) {
    return korvane::ReadRacedAChange(*GetFileWatch(), ids.file, check);
}

ImportReport LinkedFileWatch::SetAside(const std::wstring& path, const std::wstring& reason,
                                       const ReloadCheck& check, INode* node) {
    ImportReport report;
    report.error = reason;
    report.superseded = true;
    const wchar_t* gave = reason.empty() ? L"" : L"; the read gave: ";
    if (check.CloseFollows()) {
        report.next = ImportReport::Next::SaveCloses;
        GetVerbose().Print(2, 0, node, L"%ls: a save of it was under way, the reload waits for its close%ls%ls",
                           path.c_str(), gave, reason.c_str());
    } else if (retries < kMaxRetries) {
        report.next = ImportReport::Next::ReadAgain;
        const auto delay = kFirstRetryDelay * (1 << retries++);
        callback->RetryLater(changes, delay);
        GetVerbose().Print(2, 0, node, L"%ls: it changed while it was read, read again in %d ms%ls%ls", path.c_str(),
                           static_cast<int>(delay.count()), gave, reason.c_str());
    } else {
        report.next = ImportReport::Next::GaveUp;
        GetVerbose().Print(1, 0, node, L"%ls: it kept changing while it was read; the mesh shown is of an earlier save",
                           path.c_str());
    }
    return report;
}

void LinkedFileWatch::Retry(uint64_t changesThen) {
    // Unless the file changed since (its own reaction reloads), it reloads as a change does.
    if (changesThen != changes || ids.file == kNoWatch || !owner.MonitorFile()) return;
    React(ids.file, true);
}

void LinkedFileWatch::ReleaseAll() {
    if (ids.file == kNoWatch && ids.files.empty() && ids.materials.empty()) return;
    IFileWatch* watch = GetFileWatch();
    if (ids.file != kNoWatch) watch->RemoveFile(ids.file);
    for (WatchId id : ids.files) watch->RemoveFile(id);
    for (WatchId id : ids.materials) watch->RemoveFile(id);
    ids = Ids();
}

}  // namespace korvane
