// The progress dialog's face: where it lies, its controls, and a modal run ended from a worker.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <thread>

#include "apps/studio/ProgressCtrl.h"
#include "apps/studio/ProgressDialog.h"
#include "apps/studio/StatusPanel.h"
#include "apps/studio/StudioServices.h"
#include "host/Services.h"
#include "tests/studio/StudioApp.h"

namespace {

// Opens the progress dialog through its service, both modeless and modal, and checks its
// placement, controls, handler calls and cancelling. The fixture holds a main window of fixed
// size, the service that points to it and one handlers object, which a test fills in before it
// opens a dialog. Modeless tests keep the returned dialog and reach its controls by casting it to
// the window type. Modal tests do their work from the timer handler, because RunModal blocks until
// End is called and returns the number given to End. Tests that need the dialog laid over a panel
// call AddStatusPanel first.
class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        StudioApp();
        RegisterProgressCtrlWidget();
        mainWindow.setGeometry(100, 80, 900, 600);
    }
    // A main window with a status panel along its bottom.
    StatusPanel* AddStatusPanel() {
        auto* layout = new QVBoxLayout(&mainWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes all spare height, which pushes the panel added after it to the bottom
        // edge.
        layout->addStretch(1);
        auto* panel = new StatusPanel;
        layout->addWidget(panel);
        mainWindow.show();
        // Lets the pending show and layout events run, so that the panel has its final size and
        // position before a test or the service reads them.
        QApplication::processEvents();
        return panel;
    }

    QApplication& app = StudioApp();  // before any widget
    QWidget mainWindow;
    // Declared after mainWindow, whose address it takes, so it is destroyed before the window is.
    StudioProgressDialogService service{&mainWindow};
    ProgressDialogHandlers handlers;
};

TEST_F(ProgressDialogTest, DialogOverAStatusPanelTakesItsRectangleExactly) {
    StatusPanel* panel = AddStatusPanel();
    auto dialog = service.OpenModeless(handlers);
    auto* window = dynamic_cast<ProgressDialog*>(dialog.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()));
    // The resizer keeps the right-hand controls at the right edge and stretches the bar.
    QWidget* percent = window->Control(IDC_PROGRESS_PERCENT);
    QWidget* bar = window->Control(IDC_PROGRESS_BAR);
    ASSERT_TRUE(percent && bar);
    // The expected gap is worked out at the unstretched width of 489: the control starts at
    // qRound(331.5) = 332 and is qRound(28.5) = 29 wide, so its right() is 332 + 29 - 1 = 360 and
    // the gap is 129. That gap must stay the same at the panel's width.
    EXPECT_EQ(window->width() - percent->geometry().right(),
              489 - (qRound(221 * 1.5) + qRound(19 * 1.5) - 1));
    // The bar takes up all the extra width: 314 at a width of 489, so 725 in a dialog 900 wide.
    EXPECT_EQ(bar->width(), qRound(209 * 1.5) + window->width() - 489);
}

TEST_F(ProgressDialogTest, WithoutAStatusPanelTheDialogIsCentredAtItsResourceSize) {
    mainWindow.show();
    QApplication::processEvents();
    auto dialog = service.OpenModeless(handlers);
    auto* window = dynamic_cast<ProgressDialog*>(dialog.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(489, 54));
    const QPoint offset = window->geometry().center() - mainWindow.frameGeometry().center();
    // One pixel of slack, since QRect::center() rounds to whole pixels and the two rectangles may
    // differ in parity.
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 1);
    EXPECT_FALSE(service.HasStatusPanel());
    EXPECT_FALSE(service.StatusPanelProgressBarVisible());
}

TEST_F(ProgressDialogTest, ModelessDialogHasACancelButtonAndShowsAtOnce) {
    AddStatusPanel();
    bool ended = false;
    handlers.end = [&] { ended = true; };
    // Runs inside OpenModeless, so the title is already set when the dialog is returned.
    handlers.start = [](IProgressDialog& d) { d.SetText(IDC_PROGRESS_TITLE, L"Loading file..."); };
    auto dialog = service.OpenModeless(handlers);
    auto* window = dynamic_cast<ProgressDialog*>(dialog.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Control(IDC_PROGRESS_CANCEL)->isVisible());
    EXPECT_FALSE(window->Control(IDC_PROGRESS_CANCELING)->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(window->Control(IDC_PROGRESS_TITLE))->text(),
              QStringLiteral("Loading file..."));
    window->SetBarPosition(0.3f);
    window->SetBarColor(0x003FA8C9);
    auto* bar = qobject_cast<ProgressCtrl*>(window->Control(IDC_PROGRESS_BAR));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->Position(), 0.3f);
    EXPECT_EQ(bar->BarColor(), 0x003FA8C9u);
    EXPECT_EQ(bar->height(), 7);
    // Destroying a modeless dialog is what calls the end handler here; no End call is made.
    dialog.reset();
    EXPECT_TRUE(ended);
}

TEST_F(ProgressDialogTest, TemplateControlsAndTexts) {
    AddStatusPanel();
    ProgressDialog dialog(&mainWindow, handlers, true);
    const struct {
        int id;
        const char* text;
        bool visible;
    } controls[] = {{IDC_PROGRESS_TITLE, "caching mesh sequence... ", true},
                    {IDC_PROGRESS_COUNT, "", true},
                    {IDC_PROGRESS_PERCENT, "100%", true},
                    {IDC_PROGRESS_CANCEL, "Cancel", true},
                    {IDC_PROGRESS_CANCELING, "canceling threads...", false}};
    for (const auto& c : controls) {
        QWidget* control = dialog.Control(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        const QString text = qobject_cast<QLabel*>(control)
                                 ? qobject_cast<QLabel*>(control)->text()
                                 : qobject_cast<QPushButton*>(control)->text();
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.id;
        // isHidden() reads the control's own state, whereas isVisible() would also depend on this
        // dialog having been shown.
        EXPECT_EQ(!control->isHidden(), c.visible) << c.id;
    }
    ASSERT_NE(dialog.Control(IDC_PROGRESS_BAR), nullptr);
}

TEST_F(ProgressDialogTest, ModalRunEndsWhenTheWorkerSaysSoAndCancelSwapsTheButton) {
    AddStatusPanel();
    std::thread worker;
    bool cancelled = false;
    handlers.timer = [&](IProgressDialog& d) {
        d.SetBusy(true);
        worker = std::thread([&d] {
            d.SetText(IDC_PROGRESS_COUNT, L"3 of 3");
            // End comes last in the worker, which uses nothing of the dialog after it.
            d.End(1);
        });
    };
    handlers.cancel = [&](IProgressDialog& d) {
        cancelled = true;
        d.Show(IDC_PROGRESS_CANCEL, false);
        d.Show(IDC_PROGRESS_CANCELING, true);
    };
    EXPECT_EQ(service.RunModal(handlers), 1);
    // Joined before the handlers are replaced; a std::thread still joinable at its destruction
    // would terminate the program.
    worker.join();
    EXPECT_FALSE(cancelled);

    // Cancel while open: the plug-in's handler swaps the button for the canceling text.
    handlers.timer = [&](IProgressDialog& d) {
        auto* window = dynamic_cast<ProgressDialog*>(&d);
        // click() calls the cancel handler before it returns, so the swapped controls can be
        // checked on the next lines. The handler set for the first run is still in place.
        qobject_cast<QPushButton*>(window->Control(IDC_PROGRESS_CANCEL))->click();
        EXPECT_TRUE(window->Control(IDC_PROGRESS_CANCEL)->isHidden());
        EXPECT_FALSE(window->Control(IDC_PROGRESS_CANCELING)->isHidden());
        d.End(0);
    };
    EXPECT_EQ(service.RunModal(handlers), 0);
    EXPECT_TRUE(cancelled);
}

// Escape (or the window's close button) is the Cancel button of a modal dialog: the work is asked
// to stop and ends the dialog itself, so it never outlives it; a question the work asks on its
// thread is shown by the main thread, which keeps running the dialog meanwhile.
TEST_F(ProgressDialogTest, EscapeCancelsAModalRunThatEndsItAndTheWorkersQuestionIsAskedOnTheMainThread) {
    AddStatusPanel();
    InstallStudioServices(&mainWindow, nullptr, [] {});
    std::thread worker;
    // Atomic because the main thread sets it in the cancel handler while the worker polls it.
    std::atomic<bool> cancelled{false};
    std::atomic<int> answer{0};
    handlers.timer = [&](IProgressDialog& d) {
        d.SetBusy(true);
        auto* window = dynamic_cast<ProgressDialog*>(&d);
        worker = std::thread([&d, &cancelled, &answer] {
            while (!cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Blocks the worker until the box is answered, so the dialog is ended only after the
            // question is settled.
            answer = MessageBoxW(nullptr, L"Cancel Caching", L"Question", MB_YESNO);
            d.End(0);
        });
        // Queued rather than sent here, so Escape arrives from the dialog's event loop once the
        // timer handler has returned. With window as context, the call is dropped if the dialog is
        // gone.
        QTimer::singleShot(0, window, [window] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window, &escape);
        });
    };
    // Does not call End: setting the flag lets the worker leave its loop, and the worker ends the
    // dialog.
    handlers.cancel = [&](IProgressDialog& d) {
        cancelled = true;
        d.Show(IDC_PROGRESS_CANCEL, false);
    };
    // The worker's box is answered as it shows, on the main thread.
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [] {
        // Until the question appears, the active modal widget is the progress dialog, so the cast
        // gives null and the tick does nothing.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            if (box->thread() == qApp->thread() && box->button(QMessageBox::Yes)) box->button(QMessageBox::Yes)->click();
    });
    answering.start(5);
    EXPECT_EQ(service.RunModal(handlers), 0);
    // The join comes before the services are reset and the answer is read, so the worker is
    // finished with both.
    worker.join();
    ResetStudioServices();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(answer, IDYES);
}

TEST_F(ProgressDialogTest, TheFirstProgressBarOfTheStatusPanelDecides) {
    StatusPanel* panel = AddStatusPanel();
    EXPECT_TRUE(service.HasStatusPanel());
    EXPECT_FALSE(service.StatusPanelProgressBarVisible());
    panel->ProgressBar()->show();
    EXPECT_TRUE(service.StatusPanelProgressBarVisible());
    // A later visible bar does not count while the first is hidden.
    panel->ProgressBar()->hide();
    // Created after the panel's own bar, so it follows it among the panel's children.
    auto* later = new QProgressBar(panel);
    later->show();
    EXPECT_FALSE(service.StatusPanelProgressBarVisible());
}

}  // namespace

namespace {

// A single import's window: its Cancel button or Escape stops the import at its next report,
// and while the import holds the main thread nothing else takes the user's input.
TEST_F(ProgressDialogTest, ASingleImportStopsAtItsCancelButtonOrEscapeAndHoldsOtherInputBack) {
    AddStatusPanel();
    auto* other = new QPushButton(QStringLiteral("other"), &mainWindow);
    other->show();
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    struct Row {
        const char* how;
        bool escape;
    };
    for (const Row& row : {Row{"the Cancel button", false}, Row{"Escape", true}}) {
        SCOPED_TRACE(row.how);
        auto dialog = service.OpenModeless(handlers);
        auto* window = dynamic_cast<ProgressDialog*>(dialog.get());
        ASSERT_NE(window, nullptr);
        // On the second pass this also shows that the first pass left no stop behind.
        EXPECT_FALSE(SingleImportStop().WasInterrupted());
        QWidget* cancel = window->Control(IDC_PROGRESS_CANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isVisible());
        // The user's input arrives while the import runs: posted, seen at the next report.
        const auto post = [](QWidget* to, QEvent::Type type) {
            // postEvent takes ownership of the event, which must therefore be allocated on the
            // heap.
            QCoreApplication::postEvent(to, new QMouseEvent(type, QPointF(to->rect().center()), Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        };
        post(other, QEvent::MouseButtonPress);
        post(other, QEvent::MouseButtonRelease);
        if (row.escape) {
            // Posted to the main window, not the dialog: Escape has to stop the import even when
            // the key goes elsewhere.
            QCoreApplication::postEvent(&mainWindow, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        } else {
            post(cancel, QEvent::MouseButtonPress);
            post(cancel, QEvent::MouseButtonRelease);
        }
        // No event loop runs in this test, so the posted input is still waiting here and this call
        // has to take it in before it answers.
        EXPECT_TRUE(SingleImportStop().WasInterrupted());
        // The count is not reset between passes, so it covers both.
        EXPECT_EQ(otherClicks, 0) << "a click went to another button during the import";
        dialog.reset();
        EXPECT_FALSE(SingleImportStop().WasInterrupted()) << "the next import would stop at once";
    }
}

}  // namespace
