#include "object/OperationProgress.h"

#include <memory>
#include <mutex>

#include "object/BackgroundWork.h"
#include "host/Interface.h"
#include "host/ProgressDialogService.h"
#include "host/Services.h"
#include "verbose/Verbose.h"
#include "object/Korvane.h"
#include "platform/Thread.h"
#include "platform/WideFormat.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"

namespace {

int TitleString(ProgressMode mode) {
    switch (mode) {
        case ProgressMode::Reload: return kStrUpdateFromFile;
        case ProgressMode::Caching: return kStrCachingMeshSequence;
        case ProgressMode::LoadingCache: return kStrLoadingCache;
        case ProgressMode::SavingCache: return kStrSavingCache;
        default: return kStrLoadingFile;
    }
}

// The face of a dialog just opened for mode; modeless: the one around a single import.
void StartDialog(IProgressDialog& dialog, ProgressMode mode, bool modeless) {
    dialog.SetText(IDC_PROGRESS_TITLE, GetStringObject(TitleString(mode)));
    if (!IsCacheOperation(mode)) dialog.Show(IDC_PROGRESS_COUNT, false);
    dialog.SetBarColor(IsCacheOperation(mode) ? kBarColorCaching : kBarColorImport);
    if (modeless) {
        dialog.Show(IDC_PROGRESS_CANCELING, false);
        dialog.Show(IDC_PROGRESS_CANCEL, false);
    }
}

// The thread of the modal dialog's work; ends the dialog when the work is done.
std::unique_ptr<platform::Thread> StartWork(ProgressMode mode, IProgressDialog& dialog,
                                            const std::function<void()>& work) {
    auto thread = std::make_unique<platform::Thread>([&dialog, &work, mode] {
        if (work) work();
        dialog.End(mode == ProgressMode::Caching ? 1 : 0);
    });
    if (thread->IsStarted()) return thread;
    MessageBoxW(GetCOREInterface()->GetMAXHWnd(), GetString(kStrCachingThreadFailed), GetString(kStrClassName), MB_OK);
    dialog.End(1);
    return nullptr;
}

}  // namespace

int ShowProgressDialog(Korvane& object, const std::function<void()>& work) {
    IProgressDialogService& service = GetProgressDialogService();
    std::unique_ptr<platform::Thread> thread;
    ProgressDialogHandlers handlers;
    handlers.start = [&object](IProgressDialog& dialog) {
        object.progressDialog = &dialog;
        StartDialog(dialog, object.progressMode, object.importDialogShown);
    };
    handlers.cancel = [&object](IProgressDialog& dialog) {
        dialog.Show(IDC_PROGRESS_CANCEL, false);
        dialog.Show(IDC_PROGRESS_CANCELING, true);
        object.cache.cancelRequested = true;
        UpdateProgress(object, -1);
    };
    if (object.importDialogShown) {
        handlers.end = [&object] { object.progressDialog = nullptr; };
        object.importDialog = service.OpenModeless(handlers);
        return 0;
    }
    handlers.timer = [&object, &thread, &work](IProgressDialog& dialog) {
        object.cache.cancelRequested = false;
        if (!IsCacheOperation(object.progressMode)) return;
        dialog.SetBusy(true);
        thread = StartWork(object.progressMode, dialog, work);
    };
    handlers.end = [&object] {
        if (IsCacheOperation(object.progressMode) && object.progressDialog) object.progressDialog->SetBusy(false);
        object.progressDialog = nullptr;
    };
    const int result = service.RunModal(handlers);
    if (thread) thread->Wait(platform::kInfinite);  // it ended the dialog as its last act
    return result;
}

void UpdateProgress(Korvane& object, int32_t percent) {
    IProgressDialog* dialog = object.progressDialog;
    if (!dialog) return;
    // Workers report at once: reading the counters and sending them is one step, so the dialog
    // never shows an older count after a newer one.
    static std::mutex reportMutex;
    std::lock_guard report(reportMutex);
    float fraction = percent >= 0 ? float(percent < 100 ? percent : 100) / 100.0f : 0.0f;
    const ProgressMode mode = object.progressMode;
    if (IsCacheOperation(mode)) {
        int cached, entries, threads;
        {
            std::lock_guard lock(object.cache.cacheLock);
            cached = object.cache.meshCache.Count();
            entries = object.sequence.Count();
            threads = object.cache.cachingThreads;
        }
        if (object.cache.cancelRequested) {
            dialog->Show(IDC_PROGRESS_CANCEL, false);
            dialog->SetText(IDC_PROGRESS_CANCELING, platform::FormatWide(GetString(kStrCancelingThreads), threads));
            dialog->Show(IDC_PROGRESS_CANCELING, true);
        }
        int done = -1, total = 0;
        if (mode == ProgressMode::Caching) done = cached, total = entries;
        if (mode == ProgressMode::LoadingCache) done = object.cache.cacheFileDone, total = object.cache.cacheFileTotal;
        // A save counts its records against the whole cache.
        if (mode == ProgressMode::SavingCache) done = object.cache.cacheFileDone, total = cached;
        if (done >= 0) {
            dialog->SetText(IDC_PROGRESS_COUNT, platform::FormatWide(L"%d of %d", done, total));
            fraction = total > 0 ? float(done) / float(total) : 0.0f;
        }
    } else if (object.cache.cancelRequested) {
        dialog->Show(IDC_PROGRESS_CANCEL, false);
        dialog->SetText(IDC_PROGRESS_CANCELING, GetStringObject(kStrCanceling));
        dialog->Show(IDC_PROGRESS_CANCELING, true);
    }
    dialog->SetBarPosition(fraction);
    dialog->SetText(IDC_PROGRESS_PERCENT, platform::FormatWide(L"%d%%", int(fraction * 100.0f)));
}

bool FindVisibleProgressBar() { return GetProgressDialogService().StatusPanelProgressBarVisible(); }

bool RunCacheFileDialog(Korvane& object, ProgressMode mode, std::chrono::steady_clock::time_point started,
                        const std::function<bool()>& work) {
    object.progressMode = mode;
    bool result = false;  // written on the dialog's thread, read after it is joined
    ShowProgressDialog(object, [&result, &work] { result = work(); });
    object.progressMode = ProgressMode::Import;
    object.cache.cancelRequested = false;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    object.cache.lastRunSeconds = float(elapsed.count() / 1000.0);
    GetVerbose().Print(1, 0, object.FindNode(), L"DONE (%.2f seconds)", object.cache.lastRunSeconds);
    return result;
}
