#pragma once
// The studio's face of the plug-ins' progress dialog: a borderless dialog with the six controls of
// the dialog template, laid exactly over the main window's status panel (or centred on the main
// window without one), and the service that opens it. Main thread only, except the
// IProgressDialog calls, which any thread may make.
#include <QDialog>
#include <functional>

#include "apps/studio/DialogResizer.h"
#include "host/ProgressDialogService.h"
#include "platform/Interrupter.h"

class QLabel;
class QPushButton;

class ProgressDialog : public QDialog, public IProgressDialog {
    Q_OBJECT
public:
    ProgressDialog(QWidget* mainWindow, const ProgressDialogHandlers& handlers, bool modal);
    ~ProgressDialog() override;

    void SetText(int controlId, const std::wstring& text) override;
    void Show(int controlId, bool visible) override;
    void SetBarColor(uint32_t color) override;
    void SetBarPosition(float fraction) override;
    void SetBusy(bool busy) override;
    void End(int result) override;

    // Runs the modal dialog until End.
    int Run();
    QWidget* Control(int controlId) const {
        return GetDlgItem(const_cast<ProgressDialog*>(this), controlId);
    }

protected:
    // Escape and the window's close button are the Cancel button: the dialog stays until its
    // work ends it, so the work never outlives it.
    void reject() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs task on the main thread, after the calls before it.
    void OnMainThread(std::function<void()> task);
    void Place(QWidget* mainWindow);
    void Capture(bool on);

    ProgressDialogHandlers handlers;
    QPushButton* cancelButton = nullptr;
    DialogResizer resizer;
    bool busy = false;
    bool ended = false;
};

class StudioProgressDialogService : public IProgressDialogService {
public:
    // mainWindow: the window the dialogs belong to (none: they are centred on the screen).
    explicit StudioProgressDialogService(QWidget* mainWindow) : mainWindow(mainWindow) {}

    int RunModal(const ProgressDialogHandlers& handlers) override;
    std::unique_ptr<IProgressDialog> OpenModeless(const ProgressDialogHandlers& handlers) override;
    bool HasStatusPanel() override;
    bool StatusPanelProgressBarVisible() override;
    bool HostIsForeground() override;

private:
    QWidget* mainWindow;
};

// Interrupted once a single import's window was cancelled (its button or Escape), until it closes:
// the studio's program stop (HostServices::ProgramStop), at which the import stops.
platform::Interrupter& SingleImportStop();

// The main window's child of class "StatusPanel", or none.
QWidget* FindStatusPanel(QWidget* mainWindow);
