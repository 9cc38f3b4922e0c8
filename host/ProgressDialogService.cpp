#include "host/ProgressDialogService.h"

#include "host/MainThread.h"

namespace {

// No program installed a face: modal work runs to its end, nothing is shown.
class NoProgressDialogs : public IProgressDialogService {
public:
    int RunModal(const ProgressDialogHandlers& handlers) override {
        WindowlessProgressDialog dialog;
        // No cancelPressed is passed, so the cancel handler does not run here.
        return dialog.RunModalLoop(handlers);
    }
    std::unique_ptr<IProgressDialog> OpenModeless(const ProgressDialogHandlers& handlers) override {
        return OpenWindowlessModeless<WindowlessProgressDialog>(handlers);
    }
    bool HasStatusPanel() override { return false; }
    bool StatusPanelProgressBarVisible() override { return false; }
    bool HostIsForeground() override { return true; }
};

std::unique_ptr<IProgressDialogService>& Installed() {
    static std::unique_ptr<IProgressDialogService> service;
    return service;
}

}  // namespace

IProgressDialogService& GetProgressDialogService() {
    auto& service = Installed();
    if (!service) service = std::make_unique<NoProgressDialogs>();
    return *service;
}

// Destroys the previous service, so references obtained from it earlier must no longer be used.
void SetProgressDialogService(std::unique_ptr<IProgressDialogService> service) { Installed() = std::move(service); }

void WindowlessProgressDialog::End(int value) {
    // Stored before ended, so a loop that sees ended also sees this result.
    result = value;
    ended = true;
    host::PostToMainThread([] {});  // wakes the loop
}

int WindowlessProgressDialog::RunModalLoop(const ProgressDialogHandlers& handlers,
                                           platform::Interrupter* cancelButton) {
    ended = false;
    if (handlers.start) handlers.start(*this);
    if (handlers.timer) handlers.timer(*this);
    bool cancelled = false;
    while (!ended) {
        host::WaitAndRunMainThreadTasks(20);
        if (!cancelled && !ended && cancelButton && cancelButton->WasInterrupted()) {
            cancelled = true;
            if (handlers.cancel) handlers.cancel(*this);
        }
    }
    host::RunMainThreadTasks();  // what the work posted before it ended
    if (handlers.end) handlers.end();
    return result;
}
