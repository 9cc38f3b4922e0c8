#pragma once
// The progress dialog a plug-in lays over the host's status panel during long work. The plug-in
// decides what the dialog shows (texts, visibility, bar colour and position) and when its work
// starts; each host program installs the face that shows it. Without an installed face, modal
// work runs to its end with nothing shown.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/Interrupter.h"

// The dialog's controls.
constexpr int IDC_PROGRESS_CANCELING = 1010;  // shown in place of the Cancel button after a cancel
constexpr int IDC_PROGRESS_PERCENT = 1011;    // "%d%%"
constexpr int IDC_PROGRESS_TITLE = 1012;
constexpr int IDC_PROGRESS_CANCEL = 1013;     // the Cancel button
constexpr int IDC_PROGRESS_COUNT = 1014;      // "%d of %d"
constexpr int IDC_PROGRESS_BAR = 1015;

// One open dialog. Every call may come from any thread: the face delivers it to the dialog on
// the main thread, in the order of the calls.
class IProgressDialog {
public:
    virtual ~IProgressDialog() = default;
    virtual void SetText(int controlId, const std::wstring& text) = 0;
    virtual void Show(int controlId, bool visible) = 0;
    // colour as COLORREF: 0x00BBGGRR.
    virtual void SetBarColor(uint32_t color) = 0;
    // fraction 0 ... 1 (clamped by the bar).
    virtual void SetBarPosition(float fraction) = 0;
    // Long work: the mouse is captured with the wait cursor, except over the Cancel button.
    virtual void SetBusy(bool busy) = 0;
    // Ends a modal dialog, whose run then returns result. A modeless dialog ends when it is
    // destroyed.
    virtual void End(int result) = 0;
};

// What the plug-in does at the dialog's moments; each runs on the main thread with the dialog.
struct ProgressDialogHandlers {
    // The dialog exists and is not shown yet: set its texts and colour.
    std::function<void(IProgressDialog&)> start;
    // Modal only: the first tick of the dialog's 100 ms timer; starts the work, which ends the
    // dialog when it is done.
    std::function<void(IProgressDialog&)> timer;
    // The Cancel button was pressed.
    std::function<void(IProgressDialog&)> cancel;
    // The dialog is closing; it must not be used after this.
    std::function<void()> end;
};

class IProgressDialogService {
public:
    virtual ~IProgressDialogService() = default;
    // Shows a modal dialog over the host's main window and runs the main thread's events until
    // End; returns End's result. Main thread.
    virtual int RunModal(const ProgressDialogHandlers& handlers) = 0;
    // Shows a modeless dialog at once; it lives until the returned object is destroyed (which
    // calls handlers.end). Main thread.
    virtual std::unique_ptr<IProgressDialog> OpenModeless(const ProgressDialogHandlers& handlers) = 0;
    // The host's main window has a status panel ("StatusPanel"), over which the dialog lies.
    virtual bool HasStatusPanel() = 0;
    // The first progress bar among the status panel's children is visible (false without a
    // panel or a bar): the host shows progress of its own.
    virtual bool StatusPanelProgressBarVisible() = 0;
    // The host's main window is the top-level window of the foreground window: keys pressed now
    // were meant for the host.
    virtual bool HostIsForeground() = 0;
};

IProgressDialogService& GetProgressDialogService();
// Installs the program's face; none restores the default (nothing shown).
void SetProgressDialogService(std::unique_ptr<IProgressDialogService> service);

// A dialog without a window, for faces that show progress elsewhere or not at all: End may come
// from any thread, and RunModalLoop runs the main thread's posted tasks until it does.
class WindowlessProgressDialog : public IProgressDialog {
public:
    void SetText(int, const std::wstring&) override {}
    void Show(int, bool) override {}
    void SetBarColor(uint32_t) override {}
    void SetBarPosition(float) override {}
    void SetBusy(bool) override {}
    void End(int result) override;

    // Runs start, then timer, then the main thread's tasks until End; end runs last. While it
    // waits, cancelButton (when given) is asked every few milliseconds, and once it was
    // interrupted, cancel runs once. Returns End's result.
    int RunModalLoop(const ProgressDialogHandlers& handlers, platform::Interrupter* cancelButton = nullptr);

private:
    std::atomic<bool> ended{false};
    std::atomic<int> result{0};
};

// Opens a modeless Dialog (a WindowlessProgressDialog kind, made from args) for the faces that
// have no window: start runs now, end when the returned dialog is destroyed.
template <class Dialog, class... Args>
std::unique_ptr<IProgressDialog> OpenWindowlessModeless(const ProgressDialogHandlers& handlers, Args&&... args) {
    struct Modeless : Dialog {
        explicit Modeless(Args&&... a) : Dialog(std::forward<Args>(a)...) {}
        std::function<void()> end;
        ~Modeless() override {
            if (end) end();
        }
    };
    auto dialog = std::make_unique<Modeless>(std::forward<Args>(args)...);
    dialog->end = handlers.end;
    if (handlers.start) handlers.start(*dialog);
    return dialog;
}
