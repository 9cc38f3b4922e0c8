/*
 * Shows the plug-ins' progress while work holds the main thread or runs on others. Calls from
 * worker threads are queued to the dialog's own thread, so widgets are touched there alone. A
 * modal dialog runs its own event loop in Run until End passes a result to done. A modeless one
 * has no loop: it registers with the shared ImportStop, whose WasInterrupted pumps events at each
 * report and answers whether Cancel or Escape came. Both kinds call the start handler in the
 * constructor and the end handler in the destructor.
 */
#include "apps/studio/ProgressDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "apps/studio/CenterWindow.h"
#include "apps/studio/ProgressCtrl.h"
#include "apps/studio/UserInput.h"
#include "host/WindowClassRegistry.h"

namespace {

// The template's dialog units in pixels for its 8-point font (4 x 8 units per average character).
constexpr double kUnitX = 1.5, kUnitY = 1.625;
constexpr int kTimerMs = 100;
constexpr int kBarHeight = 7;

// Rounds each value by itself: a width of 326 units gives 489 pixels, a height of 33 gives 53.625,
// so 54.
QRect Units(int x, int y, int w, int h) {
    return QRect(qRound(x * kUnitX), qRound(y * kUnitY), qRound(w * kUnitX), qRound(h * kUnitY));
}

QLabel* AddLabel(QWidget* dialog, int id, const QString& text, const QRect& units) {
    auto* label = new QLabel(text, dialog);
    // A Qt widget has no numeric control id, so the template's id travels as a property.
    label->setProperty("controlId", id);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(units);
    return label;
}

// While a modeless window (a single import) is open: its Cancel button or Escape stops the work
// at its next report. The reports come on the main thread while the import holds it, so they
// let the input through, held back but for Escape and that button.
class ImportStop : public QObject, public platform::Interrupter {
public:
    static ImportStop& Get() {
        static ImportStop* stop = new ImportStop;  // lives as long as the program
        return *stop;
    }
    // Opens are counted, since windows may overlap: with two open the filter stays until both have
    // closed. Only the step from none to one clears the last request.
    void Opened() {
        if (open++ == 0) {
            requested = false;
            qApp->installEventFilter(this);
        }
    }
    void Closed() {
        if (--open > 0) return;
        qApp->removeEventFilter(this);
        requested = false;
    }
    void Request() { requested = true; }
    // On any thread but the main one this only reads the flag, because the window's events can be
    // processed on the main thread alone.
    bool WasInterrupted() override {
        // Reports come at most once a percent: each lets the input through.
        if (open > 0 && QThread::currentThread() == qApp->thread()) {
            // Tells eventFilter that the events now arriving come from this poll, in the midst of
            // an import, and not from the normal event loop.
            polling = true;
            QApplication::processEvents();
            polling = false;
        }
        return requested;
    }
    // The button of a window that is open, the only input a poll lets through.
    QPointer<QPushButton> button;

protected:
    // Installed on the application, this sees events before their receivers do; returning true
    // ends them here. Escape is taken during a poll and outside one alike.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            requested = true;
            return true;
        }
        // Outside a poll all other input passes. Within one, paints and timers still pass, but
        // input goes only to the button or a child of it. Once the button is destroyed the
        // QPointer is null, and a poll holds back all input.
        if (!polling || !IsUserInput(event->type())) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        return !(button && widget && (widget == button || button->isAncestorOf(widget)));
    }

private:
    int open = 0;
    bool polling = false;
    // Atomic because the main thread sets it while reports on other threads may read it.
    std::atomic<bool> requested{false};
};

}  // namespace

QWidget* FindStatusPanel(QWidget* mainWindow) {
    if (!mainWindow) return nullptr;
    // Searches all descendants, not just direct children, and matches by class name, so the
    // panel's type need not be known here.
    for (QWidget* child : mainWindow->findChildren<QWidget*>())
        if (child->inherits("StatusPanel")) return child;
    return nullptr;
}

ProgressDialog::ProgressDialog(QWidget* mainWindow, const ProgressDialogHandlers& h, bool modal)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), handlers(h) {
    setModal(modal);
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);
    setFixedSize(Units(0, 0, 326, 33).size());
    // Without tracking, move events come only while a mouse button is held, and mouseMoveEvent
    // could not free the mouse over Cancel.
    setMouseTracking(true);

    AddLabel(this, IDC_PROGRESS_TITLE, QStringLiteral("caching mesh sequence... "),
             Units(7, 2, 208, 8));
    QWidget* bar = nullptr;
    // With no factory registered the dialog simply has no bar, and SetBarColor and SetBarPosition
    // do nothing.
    if (ControlFactory factory = FindControlClass(L"rkProgressCtrl")) bar = factory(this);
    if (bar) {
        bar->setProperty("controlId", IDC_PROGRESS_BAR);
        QRect r = Units(6, 13, 209, 6);
        // Replaces the template's height: 7 pixels at 96 dpi, and at 144 dpi 10.5, cut to 10.
        r.setHeight(static_cast<int>(logicalDpiY() / 96.0 * kBarHeight));
        bar->setGeometry(r);
    }
    AddLabel(this, IDC_PROGRESS_COUNT, QString(), Units(7, 20, 208, 8));
    AddLabel(this, IDC_PROGRESS_PERCENT, QStringLiteral("100%"), Units(221, 11, 19, 8));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setProperty("controlId", IDC_PROGRESS_CANCEL);
    cancelButton->setGeometry(Units(246, 9, 61, 14));
    AddLabel(this, IDC_PROGRESS_CANCELING, QStringLiteral("canceling threads..."),
             Units(246, 11, 79, 8))
        ->hide();
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (handlers.cancel) handlers.cancel(*this);
    });

    resizer.Initialize(this);
    resizer.SetControlInfo(IDC_PROGRESS_TITLE, DialogResizer::kLockToLeft,
                           DialogResizer::kWidthChangesWithDialog);
    resizer.SetControlInfo(IDC_PROGRESS_BAR, DialogResizer::kLockToLeft,
                           DialogResizer::kWidthChangesWithDialog);
    resizer.SetControlInfo(IDC_PROGRESS_COUNT, DialogResizer::kLockToLeft,
                           DialogResizer::kWidthChangesWithDialog);
    resizer.SetControlInfo(IDC_PROGRESS_PERCENT, DialogResizer::kLockToRight, 0);
    resizer.SetControlInfo(IDC_PROGRESS_CANCELING, DialogResizer::kLockToRight, 0);
    resizer.SetControlInfo(IDC_PROGRESS_CANCEL, DialogResizer::kLockToRight, 0);

    // Runs once the controls exist and before the dialog is shown, so texts set by the handler are
    // there from the first paint.
    if (handlers.start) handlers.start(*this);
    Place(mainWindow);
    if (!modal) {
        // The start handler may have shown this label, so it is hidden again.
        Control(IDC_PROGRESS_CANCELING)->hide();
        // A single import has no cancel handler of its own: the button asks it to stop.
        ImportStop::Get().Opened();
        ImportStop::Get().button = cancelButton;
        connect(cancelButton, &QPushButton::clicked, this, [] { ImportStop::Get().Request(); });
        show();
        // The import will hold the main thread, so the window is painted now rather than at the
        // next turn of an event loop. The pending events are then let through without clicks and
        // keys.
        repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

ProgressDialog::~ProgressDialog() {
    // The mouse grab goes first, then the share in ImportStop; the end handler runs last, when
    // neither is held any more.
    Capture(false);
    if (!isModal()) ImportStop::Get().Closed();
    if (handlers.end) handlers.end();
}

void ProgressDialog::Place(QWidget* mainWindow) {
    if (QWidget* panel = FindStatusPanel(mainWindow)) {
        // The constructor fixed the size, which would clamp the geometry below, so the limits are
        // lifted first. The panel's corner is mapped to the screen because the dialog is a
        // top-level window.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setGeometry(QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()));
    } else {
        CenterWindow(this, mainWindow);
    }
}

void ProgressDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    resizer.Process_WM_SIZE(size());
}

// From another thread the call returns before its task has run. Qt discards a queued task if the
// dialog is destroyed first, so none runs on a dead dialog.
void ProgressDialog::OnMainThread(std::function<void()> task) {
    if (QThread::currentThread() == thread())
        task();
    else
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void ProgressDialog::SetText(int controlId, const std::wstring& text) {
    // The text is captured by value, since the caller's string may be gone when a queued task
    // runs.
    OnMainThread([this, controlId, text] {
        QWidget* control = Control(controlId);
        const QString s = QString::fromStdWString(text);
        if (auto* label = qobject_cast<QLabel*>(control)) label->setText(s);
        if (auto* button = qobject_cast<QPushButton*>(control)) button->setText(s);
    });
}

void ProgressDialog::Show(int controlId, bool visible) {
    OnMainThread([this, controlId, visible] {
        if (QWidget* control = Control(controlId)) control->setVisible(visible);
    });
}

void ProgressDialog::SetBarColor(uint32_t color) {
    OnMainThread([this, color] {
        if (auto* bar = qobject_cast<ProgressCtrl*>(Control(IDC_PROGRESS_BAR)))
            bar->SetBarColor(color);
    });
}

void ProgressDialog::SetBarPosition(float fraction) {
    OnMainThread([this, fraction] {
        if (auto* bar = qobject_cast<ProgressCtrl*>(Control(IDC_PROGRESS_BAR)))
            bar->SetPosition(fraction);
    });
}

void ProgressDialog::SetBusy(bool on) {
    OnMainThread([this, on] {
        busy = on;
        Capture(on);
    });
}

void ProgressDialog::End(int result) {
    OnMainThread([this, result] {
        // The first End wins: after End(1), a later End(0) changes nothing and Run still returns
        // 1.
        if (ended) return;
        ended = true;
        Capture(false);
        busy = false;
        done(result);
    });
}

void ProgressDialog::reject() {
    // QDialog::reject is not called, so the dialog stays open; the click goes through the cancel
    // handler. With the button hidden, Escape and close do nothing.
    if (!ended && cancelButton->isVisible()) cancelButton->click();
}

void ProgressDialog::Capture(bool on) {
    if (on) {
        // The grab sends the application's mouse events to this dialog, so clicks reach no other
        // widget while the work is busy.
        grabMouse(Qt::WaitCursor);
    } else {
        releaseMouse();
        unsetCursor();
    }
}

void ProgressDialog::mouseMoveEvent(QMouseEvent* event) {
    // Over the Cancel button the mouse is free, so that the button can be clicked.
    if (busy)
        Capture(!(cancelButton->isVisible() && cancelButton->geometry().contains(event->pos())));
    QDialog::mouseMoveEvent(event);
}

int ProgressDialog::Run() {
    // Set before exec, but it fires once, inside exec's event loop. A dialog ended within those
    // 100 ms is no longer visible, and its timer handler is skipped.
    QTimer::singleShot(kTimerMs, this, [this] {
        if (isVisible() && handlers.timer) handlers.timer(*this);
    });
    return exec();
}

// The dialog is a local, so its destructor, and with it the end handler, runs before the caller
// gets the result.
int StudioProgressDialogService::RunModal(const ProgressDialogHandlers& handlers) {
    ProgressDialog dialog(mainWindow, handlers, true);
    return dialog.Run();
}

// The window is already shown on return. The caller owns it, and destroying it closes the window
// and withdraws it from ImportStop.
std::unique_ptr<IProgressDialog> StudioProgressDialogService::OpenModeless(
    const ProgressDialogHandlers& handlers) {
    return std::make_unique<ProgressDialog>(mainWindow, handlers, false);
}

bool StudioProgressDialogService::HasStatusPanel() {
    return FindStatusPanel(mainWindow) != nullptr;
}

bool StudioProgressDialogService::StatusPanelProgressBarVisible() {
    QWidget* panel = FindStatusPanel(mainWindow);
    if (!panel) return false;
    // The first progress bar decides, as the window system enumerates the panel's children.
    for (QWidget* child : panel->findChildren<QWidget*>())
        if (child->inherits("QProgressBar")) return child->isVisible();
    return false;
}

platform::Interrupter& SingleImportStop() { return ImportStop::Get(); }

bool StudioProgressDialogService::HostIsForeground() {
    // Null while another application is in front. Besides the main window, only windows whose
    // direct parent it is count, such as the progress dialog.
    QWidget* active = QApplication::activeWindow();
    return active && mainWindow &&
           (active == mainWindow->window() || active->parentWidget() == mainWindow);
}
