#include "object/OperationProgress.h"

#include <memory>
#include <mutex>

#include "object/BackgroundWork.h"
#include "host/Interface.h"
#include "host/ProgressDialogService.h"
#include "host/Services.h"
#include "cache/Verbose.h"
#include "object/Korvane.h"
#include "platform/Thread.h"
#include "platform/WideFormat.h"
#include "resources/ResourceStrings.h"

namespace {

bool CacheMode(int mode) { return mode >= 2 && mode <= 4; }

int TitleString(int mode) {
    switch (mode) {
        case 1: return 28;  // "Update from File..."
        case 2: return 30;  // "Caching Mesh Sequence... "
        case 3: return 70;  // "Loading Cache..."
        case 4: return 71;  // "Saving Cache..."
        default: return 27;  // "Loading file..."
    }
}

void StartDialog(Korvane& object, IProgressDialog& dialog) {
    object.progressDialog = &dialog;
    const int mode = object.progressMode;
    dialog.SetText(IDC_PROGRESS_TITLE, GetStringObject(TitleString(mode)));
    if (mode == 0 || mode == 1) dialog.Show(IDC_PROGRESS_COUNT, false);
    dialog.SetBarColor(CacheMode(mode) ? kBarColorCaching : kBarColorImport);
    if (object.importDialogShown) {
        dialog.Show(IDC_PROGRESS_CANCELING, false);
        dialog.Show(IDC_PROGRESS_CANCEL, false);
    }
}

// The thread of the modal dialog's work; ends the dialog when the work is done.
std::unique_ptr<platform::Thread> StartWork(Korvane& object, IProgressDialog& dialog) {
    const int mode = object.progressMode;
    auto thread = std::make_unique<platform::Thread>([&object, &dialog, mode] {
        switch (mode) {
            case 2: RunCachingController(object); break;
            case 3: object.cacheFileResult = ReadCacheFile(object); break;
            default: object.cacheFileResult = WriteCacheFile(object); break;
        }
        dialog.End(mode == 2 ? 1 : 0);
    });
    if (thread->IsStarted()) return thread;
    MessageBoxW(GetCOREInterface()->GetMAXHWnd(), GetString(25), GetString(3), MB_OK);
    dialog.End(1);
    return nullptr;
}

}  // namespace

int ShowProgressDialog(Korvane& object) {
    IProgressDialogService& service = GetProgressDialogService();
    std::unique_ptr<platform::Thread> work;
    ProgressDialogHandlers handlers;
    handlers.start = [&object](IProgressDialog& dialog) { StartDialog(object, dialog); };
    handlers.cancel = [&object](IProgressDialog& dialog) {
        dialog.Show(IDC_PROGRESS_CANCEL, false);
        dialog.Show(IDC_PROGRESS_CANCELING, true);
        object.cancelRequested = true;
        UpdateProgress(object, -1);
    };
    if (object.importDialogShown) {
        handlers.end = [&object] { object.progressDialog = nullptr; };
        object.importDialog = service.OpenModeless(handlers);
        return 0;
    }
    handlers.timer = [&object, &work](IProgressDialog& dialog) {
        object.cancelRequested = false;
        const int mode = object.progressMode;
        if (!CacheMode(mode)) return;
        dialog.SetBusy(true);
        work = StartWork(object, dialog);
    };
    handlers.end = [&object] {
        if (CacheMode(object.progressMode) && object.progressDialog) object.progressDialog->SetBusy(false);
        object.progressDialog = nullptr;
    };
    const int result = service.RunModal(handlers);
    if (work) work->Wait(platform::kInfinite);  // it ended the dialog as its last act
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
    const int mode = object.progressMode;
    if (mode >= 2) {
        int cached, entries, threads;
        {
            std::lock_guard lock(object.cacheLock);
            cached = object.meshCache.Count();
            entries = object.sequence.Count();
            threads = object.cachingThreads;
        }
        if (object.cancelRequested) {
            dialog->Show(IDC_PROGRESS_CANCEL, false);
            dialog->SetText(IDC_PROGRESS_CANCELING, platform::FormatWide(GetString(26), threads));
            dialog->Show(IDC_PROGRESS_CANCELING, true);
        }
        int done = -1, total = 0;
        if (mode == 2) done = cached, total = entries;
        if (mode == 3) done = object.loadedCount, total = object.loadTotal;
        if (mode == 4) done = object.savedCount, total = cached;
        if (done >= 0) {
            dialog->SetText(IDC_PROGRESS_COUNT, platform::FormatWide(L"%d of %d", done, total));
            fraction = total > 0 ? float(done) / float(total) : 0.0f;
        }
    } else if (object.cancelRequested) {
        dialog->Show(IDC_PROGRESS_CANCEL, false);
        dialog->SetText(IDC_PROGRESS_CANCELING, GetStringObject(31));
        dialog->Show(IDC_PROGRESS_CANCELING, true);
    }
    dialog->SetBarPosition(fraction);
    dialog->SetText(IDC_PROGRESS_PERCENT, platform::FormatWide(L"%d%%", int(fraction * 100.0f)));
}

bool FindVisibleProgressBar() { return GetProgressDialogService().StatusPanelProgressBarVisible(); }

bool RunCacheFileDialog(Korvane& object, int mode, std::chrono::steady_clock::time_point started) {
    object.progressMode = mode;
    object.cacheFileResult = false;
    ShowProgressDialog(object);
    object.progressMode = 0;
    object.cancelRequested = false;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    object.lastRunSeconds = float(elapsed.count() / 1000.0);
    GetVerbose().Print(1, 0, object.FindNode(), L"DONE (%.2f seconds)", object.lastRunSeconds);
    return object.cacheFileResult;
}
