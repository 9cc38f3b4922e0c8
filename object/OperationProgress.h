#pragma once
// The progress dialog of the object's operations (caching, cache files, and the window around one
// import): what it shows for the progress mode and the counts, the modal run that starts the
// background work, and the cancel flag that the dialog's Cancel or a confirmed Escape sets and the
// work polls. Shown through the host's progress-dialog service (host/ProgressDialogService.h).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Interrupter.h"
#include "host/ProgressDialogService.h"
#include "object/ProgressMode.h"

namespace korvane {

// Bar colours (COLORREF) of the cache operations and of everything else.
constexpr uint32_t kBarColorCaching = 0x0067913E;
constexpr uint32_t kBarColorImport = 0x003FA8C9;

class OperationProgress {
public:
    // What the dialog of a cache operation counts. Any thread.
    struct Counts {
        int32_t done = -1;  // -1: nothing to count
        int32_t total = 0;
        int32_t threads = 0;  // the caching run's workers
    };
    using CountSource = std::function<Counts(ProgressMode mode)>;

    explicit OperationProgress(CountSource counts) : counts(std::move(counts)) {}

    ProgressMode Mode() const { return mode; }
    void SetMode(ProgressMode m) { mode = m; }

    // Runs the modal dialog, which starts work, the body of a cache operation, on a thread of its
    // own and ends when it is done; the dialog's result. beforeWork, if any, runs on the main
    // thread just before the work starts, unless the operation was cancelled by then. Main thread.
    int RunModal(const std::function<void()>& work, const std::function<void()>& beforeWork = {});
    // The modeless window around one import, for a host that shows no progress bar of its own;
    // Close ends it. Main thread.
    void OpenImportWindow();
    void CloseImportWindow();
    bool ImportWindowOpen() const { return importWindowOpen; }
    // The dialog shown now, or none; set while a dialog runs.
    IProgressDialog* Dialog() const { return dialog; }
    void Attach(IProgressDialog* shown) { dialog = shown; }

    // Refreshes the open dialog from the counts; percent is the importer's, -1 when there is none.
    // Nothing happens without an open dialog. Any thread; never under the cache lock.
    void Update(int32_t percent);
    // The count of a cache operation starts at "0 of 0".
    void ResetCount();

    bool CancelRequested() const { return cancel; }
    void RequestCancel() { cancel = true; }
    void ClearCancel() { cancel = false; }
    // When Escape was pressed in the host, asks whether to stop (question "Cancel Caching" or
    // "Cancel Loading Cache"); Yes requests the cancel. One question at a time; never under the
    // cache lock.
    void CheckEscape(const wchar_t* question);

private:
    CountSource counts;
    // Guards the use of the dialog by the work's threads against its end on the main thread.
    std::mutex dialogLock;
    std::atomic<IProgressDialog*> dialog{nullptr};
    std::atomic<bool> working{false};  // the modal dialog's work has not returned yet
    std::unique_ptr<IProgressDialog> importWindow;
    bool importWindowOpen = false;
    std::atomic<ProgressMode> mode{ProgressMode::Import};
    std::atomic<bool> cancel{false};
};

// One import of the object's build as its dialog sees it: the importer's percent is shown (except
// under a cache operation, whose dialog counts files), and the import stops at the cancel flag,
// which the host's program stop sets (the window around a single import has no Cancel), and in
// quiet mode Escape. The import's thread.
class ImportInterrupter : public platform::Interrupter {
public:
    explicit ImportInterrupter(OperationProgress& progress) : progress(progress) {}
    void Progress(int64_t done, int64_t total) override;
    bool WasInterrupted() override;

private:
    OperationProgress& progress;
};

// Whether the host's status panel shows a progress bar of its own.
bool FindVisibleProgressBar();

}  // namespace korvane
