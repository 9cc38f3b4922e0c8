#include "object/OperationProgress.h"

#include <mutex>

#include "host/Interface.h"
#include "host/Services.h"
#include "platform/Thread.h"
#include "platform/WideFormat.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"

namespace korvane {

namespace {

constexpr unsigned kIconQuestion = 0x20;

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
    // The count stays hidden for other modes because UpdateProgress writes it only for cache
    // operations.
    if (!IsCacheOperation(mode)) dialog.Show(IDC_PROGRESS_COUNT, false);
    dialog.SetBarColor(IsCacheOperation(mode) ? kBarColorCaching : kBarColorImport);
    if (modeless) {
        dialog.Show(IDC_PROGRESS_CANCELING, false);
        dialog.Show(IDC_PROGRESS_CANCEL, false);
    }
}

}  // namespace

void OperationProgress::OpenImportWindow() {
    importWindowOpen = true;
    ProgressDialogHandlers handlers;
    handlers.start = [this](IProgressDialog& shown) {
        dialog = &shown;
        StartDialog(shown, mode, true);
    };
    handlers.end = [this] { dialog = nullptr; };
    importWindow = GetProgressDialogService().OpenModeless(handlers);
}

void OperationProgress::CloseImportWindow() {
    importWindow.reset();  // its end clears dialog
    dialog = nullptr;
    importWindowOpen = false;
}

int OperationProgress::RunModal(const std::function<void()>& work, const std::function<void()>& beforeWork) {
    std::unique_ptr<platform::Thread> thread;
    ProgressDialogHandlers handlers;
    handlers.start = [this](IProgressDialog& shown) {
        dialog = &shown;
        StartDialog(shown, mode, false);
    };
    handlers.cancel = [this](IProgressDialog& shown) {
        shown.Show(IDC_PROGRESS_CANCEL, false);
        shown.Show(IDC_PROGRESS_CANCELING, true);
        cancel = true;
        Update(-1);
    };
    handlers.timer = [this, &thread, &work, &beforeWork](IProgressDialog& shown) {
        // A cancel since the dialog opened stays: the work stops at its first look.
        if (!IsCacheOperation(mode)) return;
        if (!cancel && beforeWork) beforeWork();
        shown.SetBusy(true);
        working = true;
        // The work ends the dialog when it is done, unless the dialog has ended already.
        thread = std::make_unique<platform::Thread>([this, &work] {
            if (work) work();
            std::lock_guard guard(dialogLock);
            working = false;
            if (IProgressDialog* open = dialog) open->End(mode == ProgressMode::Caching ? 1 : 0);
        });
        if (thread->IsStarted()) return;
        working = false;
        thread.reset();
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), GetString(kStrCachingThreadFailed), GetString(kStrClassName), MB_OK);
        shown.End(1);
    };
    handlers.end = [this] {
        std::lock_guard guard(dialogLock);
        if (IsCacheOperation(mode) && dialog) dialog.load()->SetBusy(false);
        dialog = nullptr;
        // A dialog closed before its work is done (Escape, the window's close button) cancels it:
        // the work stops at its next look and keeps what it has done.
        if (working) cancel = true;
    };
    // A new operation: a cancel from its dialog on counts, an Escape pressed before it does not.
    cancel = false;
    GetHostServices().KeyState().IsKeyDown(VK_ESCAPE);
    const int result = GetProgressDialogService().RunModal(handlers);
    if (thread) thread->Wait(platform::kInfinite);
    return result;
}

void OperationProgress::ResetCount() {
    std::lock_guard guard(dialogLock);
    if (IProgressDialog* shown = dialog) shown->SetText(IDC_PROGRESS_COUNT, L"0 of 0");
}

void OperationProgress::Update(int32_t percent) {
    if (!dialog) return;  // quiet: the workers need not meet here
    // Workers report at once: reading the counts and sending them is one step, so the dialog
    // never shows an older count after a newer one; and the dialog does not end meanwhile.
    std::lock_guard guard(dialogLock);
    IProgressDialog* shown = dialog;
    if (!shown) return;
    float fraction = percent >= 0 ? float(percent < 100 ? percent : 100) / 100.0f : 0.0f;
    const ProgressMode now = mode;
    if (IsCacheOperation(now)) {
        const Counts counted = counts(now);
        if (cancel) {
            shown->Show(IDC_PROGRESS_CANCEL, false);
            shown->SetText(IDC_PROGRESS_CANCELING, platform::FormatWide(GetString(kStrCancelingThreads), counted.threads));
            shown->Show(IDC_PROGRESS_CANCELING, true);
        }
        if (counted.done >= 0) {
            shown->SetText(IDC_PROGRESS_COUNT, platform::FormatWide(L"%d of %d", counted.done, counted.total));
            fraction = counted.total > 0 ? float(counted.done) / float(counted.total) : 0.0f;
        }
    } else if (cancel) {
        shown->Show(IDC_PROGRESS_CANCEL, false);
        shown->SetText(IDC_PROGRESS_CANCELING, GetStringObject(kStrCanceling));
        shown->Show(IDC_PROGRESS_CANCELING, true);
    }
    shown->SetBarPosition(fraction);
    shown->SetText(IDC_PROGRESS_PERCENT, platform::FormatWide(L"%d%%", int(fraction * 100.0f)));
}

void OperationProgress::CheckEscape(const wchar_t* question) {
    static std::atomic<bool> asking{false};
    if (cancel) return;  // stopping already: nothing to ask
    if (!GetHostServices().KeyState().IsKeyDown(VK_ESCAPE)) return;
    if (!GetProgressDialogService().HostIsForeground()) return;
    if (asking.exchange(true)) return;
    const int answer = MessageBoxW(GetCOREInterface()->GetMAXHWnd(), question, L"Question", MB_YESNO | kIconQuestion);
    if (answer == IDYES) cancel = true;
    asking = false;
}

void ImportInterrupter::Progress(int64_t done, int64_t total) {
    if (total > 0 && !IsCacheOperation(progress.Mode())) progress.Update(int32_t(done * 100 / total));
}

bool ImportInterrupter::WasInterrupted() {
    if (!IsCacheOperation(progress.Mode())) {
        const bool escape = GetCOREInterface()->GetQuietMode() && GetHostServices().KeyState().IsKeyDown(VK_ESCAPE);
        if (escape || GetHostServices().ProgramStop().WasInterrupted()) progress.RequestCancel();
    }
    return progress.CancelRequested();
}

bool FindVisibleProgressBar() { return GetProgressDialogService().StatusPanelProgressBarVisible(); }

}  // namespace korvane
