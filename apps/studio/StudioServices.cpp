/*
 * Implements the host's service interfaces on top of Qt and plugs them into the global
 * HostServices object and the core interface. InstallStudioServices creates the implementations
 * and hands over their ownership, and ResetStudioServices puts null in their place. Calls may
 * arrive on worker threads, so widget work is sent to the main thread: blocking where an answer is
 * needed, queued for listener text and posted tasks. PrintMessageBoxes swaps in a service that
 * answers without a window. The flags and counters shared between threads are atomic.
 */
#include "apps/studio/StudioServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QThread>
#include <atomic>
#include <cstdio>

#include "apps/studio/ProgressDialog.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "host/Services.h"
#include "host/qt/OptionsEditorDialog.h"

namespace {

class QtMessageBoxes : public IMessageBoxService {
public:
    int MessageBox(void* owner, const std::wstring& text, const std::wstring& caption,
                   unsigned type) override {
        // A plug-in's worker may ask (the Escape question of a caching run): widgets live on the
        // main thread, which shows the box while the worker waits for the answer.
        if (QThread::currentThread() != qApp->thread()) {
            int answer = IDOK;
            // The lambda calls this method again on the main thread, where the check above fails
            // and the box is built. Capturing by reference works because the blocking connection
            // keeps this frame alive until the lambda has returned. Used from the main thread
            // itself, the same connection would deadlock.
            QMetaObject::invokeMethod(
                qApp, [&] { answer = MessageBox(owner, text, caption, type); }, Qt::BlockingQueuedConnection);
            return answer;
        }
        QMessageBox box(static_cast<QWidget*>(owner));
        box.setWindowTitle(QString::fromStdWString(caption));
        box.setText(QString::fromStdWString(text));
        // The icon sits in bits 4 to 7 of type and the button set in bits 0 to 3, so each is
        // masked out on its own: 0x34 gives the icon 0x30 (exclamation) and the buttons 0x4 (yes
        // and no).
        switch (type & 0xF0) {
            case MB_ICONERROR:
                box.setIcon(QMessageBox::Critical);
                break;
            case MB_ICONEXCLAMATION:
                box.setIcon(QMessageBox::Warning);
                break;
            case MB_ICONINFORMATION:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                break;
        }
        switch (type & 0xF) {
            case MB_OKCANCEL:
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                break;
            case MB_YESNO:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                break;
            default:
                box.setStandardButtons(QMessageBox::Ok);
                break;
        }
        // Button sets not handled above were shown with a lone OK, so the default branch answers
        // IDOK for them too.
        switch (box.exec()) {
            case QMessageBox::Cancel:
                return IDCANCEL;
            case QMessageBox::Yes:
                return IDYES;
            case QMessageBox::No:
                return IDNO;
            default:
                return IDOK;
        }
    }
};

// Atomic because a box can be asked for on a worker thread, and PrintedMessageBoxes answers on the
// calling thread instead of moving to the main one.
std::atomic<int> printedBoxes{0};

class PrintedMessageBoxes : public IMessageBoxService {
public:
    int MessageBox(void*, const std::wstring& text, const std::wstring& caption,
                   unsigned type) override {
        ++printedBoxes;
        std::fprintf(stderr, "%s: %s\n", qPrintable(QString::fromStdWString(caption)),
                     qPrintable(QString::fromStdWString(text)));
        std::fflush(stderr);
        // OK/Cancel is answered with OK, as are button sets not known here; only a Yes/No question
        // gets IDYES.
        return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
};

// Escape counts as down once after each press; the other keys while the modifiers say so.
class QtKeyState : public IKeyStateService, public QObject {
public:
    // A filter on the application object sees the events of every main-thread widget, so Escape is
    // noticed whichever window has the focus. The application must exist before this is
    // constructed and until it is destroyed.
    QtKeyState() { qApp->installEventFilter(this); }
    ~QtKeyState() override { qApp->removeEventFilter(this); }

    bool IsKeyDown(int key) override {
        // Asks the window system for the present state instead of using the last event handled, so
        // the answer holds while a long run leaves events waiting.
        const Qt::KeyboardModifiers mods = QApplication::queryKeyboardModifiers();
        switch (key) {
            case VK_ESCAPE:
                // Reads and clears in one atomic step, so one press is reported to one caller.
                // Several presses before a query count as one.
                return escapePressed.exchange(false);
            case VK_CONTROL:
                return mods & Qt::ControlModifier;
            case VK_SHIFT:
                return mods & Qt::ShiftModifier;
            case VK_MENU:
                return mods & Qt::AltModifier;
            default:
                return false;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            escapePressed = true;
        // The press is only noted: the base class returns false, so the event still reaches its
        // widget.
        return QObject::eventFilter(watched, event);
    }

private:
    std::atomic<bool> escapePressed{false};
};

std::atomic<bool> toStdout{false};

// Log lines come from any thread; the pane is written on the main thread, in the order written.
class PaneListener : public IListenerStream {
public:
    explicit PaneListener(QPlainTextEdit* pane) : pane(pane) {}
    void Write(const std::wstring& text) override {
        // stdout is written at once on the calling thread, while the pane gets the same text later
        // through the event queue.
        if (toStdout) {
            const QByteArray bytes = QString::fromStdWString(text).toUtf8();
            std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout);
            std::fflush(stdout);
        }
        Append(QString::fromStdWString(text), false);
    }
    // After what was written before, as the writes are.
    void Clear() override {
        // The lambda takes a copy of the guarded pointer and not this, so a call still queued when
        // the listener or the pane is gone finds null and does nothing.
        QPointer<QPlainTextEdit> target = pane;
        QMetaObject::invokeMethod(
            qApp, [target] { if (target) target->clear(); }, Qt::QueuedConnection);
    }
    // ownLine: the text starts a line of its own.
    void Append(const QString& s, bool ownLine) {
        QPointer<QPlainTextEdit> target = pane;
        QMetaObject::invokeMethod(
            qApp,
            [target, s, ownLine] {
                if (!target) return;
                // insertPlainText writes at the cursor, which the user may have moved by clicking
                // in the pane.
                target->moveCursor(QTextCursor::End);
                // With "abc" as an unfinished last line, an echoed "x" goes below it; after text
                // ending in a newline the last block is empty and no extra one is added.
                if (ownLine && !target->document()->lastBlock().text().isEmpty())
                    target->insertPlainText(QStringLiteral("\n"));
                target->insertPlainText(s);
                target->ensureCursorVisible();
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QPlainTextEdit> pane;
};

// Not owning: the HostServices object holds the listener. EchoListenerInput needs the concrete
// type for Append, which IListenerStream does not offer.
PaneListener* paneListener = nullptr;

}  // namespace

void InstallStudioServices(QWidget* mainWindow, QPlainTextEdit* listenerPane,
                           std::function<void()> redraw) {
    HostServices& services = GetHostServices();
    services.SetMessageBoxes(std::make_unique<QtMessageBoxes>());
    services.SetKeyState(std::make_unique<QtKeyState>());
    auto listener = std::make_unique<PaneListener>(listenerPane);
    paneListener = listener.get();
    services.SetListener(std::move(listener));
    MaxSDK::InstallOptionsEditor(mainWindow);
    SetProgressDialogService(std::make_unique<StudioProgressDialogService>(mainWindow));
    services.SetProgramStop(&SingleImportStop());
    // Queued even when the poster is on the main thread, so a task runs from the event loop and
    // never inside the call that posted it.
    host::SetMainThreadPoster([](std::function<void()> task) {
        QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
    });
    GetCOREInterface()->SetMAXHWnd(mainWindow);
    GetCOREInterface()->SetRedrawHandler([redraw = std::move(redraw)](bool) { redraw(); });
}

void ResetStudioServices() {
    HostServices& services = GetHostServices();
    services.SetMessageBoxes(nullptr);
    services.SetKeyState(nullptr);
    services.SetListener(nullptr);
    paneListener = nullptr;
    services.SetOptionsEditor(nullptr);
    SetProgressDialogService(nullptr);
    host::SetMainThreadPoster(nullptr);
    GetCOREInterface()->SetMAXHWnd(nullptr);
    GetCOREInterface()->SetRedrawHandler(nullptr);
}

void PrintMessageBoxes() {
    printedBoxes = 0;
    // Replaces the service set by InstallStudioServices, so it has to be called after that one,
    // which would otherwise put the Qt boxes back.
    GetHostServices().SetMessageBoxes(std::make_unique<PrintedMessageBoxes>());
}

int MessageBoxesPrinted() {
    return printedBoxes;
}

void SetListenerToStdout(bool on) {
    toStdout = on;
}

void EchoListenerInput(const std::wstring& line) {
    // The added newline makes the output that follows start on a fresh line. Without an installed
    // listener the line is dropped.
    if (paneListener) paneListener->Append(QString::fromStdWString(line) + QLatin1Char('\n'), true);
}
