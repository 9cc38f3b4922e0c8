// The studio's main window on a real X server (the program runs under xvfb-run), driven by
// synthetic input events as a user drives it: a Create click, a dropped file, a drag on the time
// slider, lines typed into the listener. Each is checked by the object's state and by simple
// statistics of the viewport's picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QRadioButton>
#include <QDoubleSpinBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <fstream>
#include <functional>
#include <map>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>

#include "apps/studio/ListenerInput.h"
#include "apps/studio/MainWindow.h"
#include "apps/studio/ProgressCtrl.h"
#include "apps/studio/StatusPanel.h"
#include "apps/studio/StudioServices.h"
#include "apps/studio/Viewport.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "host/ParamBlock2.h"
#include "host/PluginLoader.h"
#include "host/SceneFile.h"
#include "host/SimpleObject2.h"
#include "host/script/Interpreter.h"
#include "host/script/scene/ScriptEngine.h"
#include "tests/studio/SphereFiles.h"

namespace fs = std::filesystem;

namespace {

// The program's QApplication, never destroyed: at the program's exit Qt's clean-up would run
// after parts of Qt it calls are gone, and crash on the icons a message box loaded. (This
// program runs without leak checks: the X, D-Bus and GL libraries of a real window leak.)
QApplication& WindowApp() {
    static int argc = 1;
    static char name[] = "studio_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WindowApp();
        RegisterProgressCtrlWidget();
        plugins = new PluginLoader;
        plugins->LoadFolder(KORVANE_PLUGIN_DIR);
        folder = fs::temp_directory_path() / ("korvane_window_" + std::to_string(::getpid()));
        first = WriteSphereSequence(folder, 10);
    }
    static void TearDownTestSuite() {
        GetCOREInterface()->GetScene().Reset();
        delete plugins;
        plugins = nullptr;
        fs::remove_all(folder);
    }
    void SetUp() override {
        window = std::make_unique<MainWindow>();
        InstallStudioServices(window.get(), window->ListenerPane(),
                              [this] { window->SceneChanged(); });
        mxs::InstallScriptEngine();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window->Select(nullptr);
        GetCOREInterface()->GetScene().Reset();
        GetCOREInterface()->SetTime(0, false);
        ResetStudioServices();
        window.reset();
    }

    Viewport* View() { return window->GetViewport(); }
    // Shaded pixels of the viewport as it draws the scene now.
    int ShadedPixels() {
        const QImage image = View()->grabFramebuffer();
        int shaded = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (ShadedPixel(c.red(), c.green(), c.blue())) ++shaded;
            }
        return shaded;
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QString ListenerText() {
        Settle();
        return window->ListenerPane()->toPlainText();
    }
    void Type(const QString& line) {
        auto* input = window->findChild<ListenerInput*>(QStringLiteral("listenerInput"));
        input->setFocus();
        QTest::keyClicks(input, line);
        QTest::keyClick(input, Qt::Key_Return);
    }
    // Wheel notches (negative: towards the user) with the pointer over the middle of widget, as a
    // mouse sends them: to the widget under the pointer, each to what is there after the last.
    void Wheel(QWidget* widget, int notches) {
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        for (int i = 0; i < std::abs(notches); ++i) {
            QWidget* under = window->childAt(window->mapFromGlobal(global));
            ASSERT_NE(under, nullptr);
            QWheelEvent wheel(QPointF(under->mapFromGlobal(global)), QPointF(global), QPoint(),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            qApp->notify(under, &wheel);  // as QTest delivers its mouse events: sendEvent would
                                          // mark it not spontaneous, and such wheel events
                                          // never reach the parents
            Settle();
        }
    }
    template <class W>
    W* Rollups(const char* name) {
        return window->findChild<QScrollArea*>(QStringLiteral("rollupScroll"))
            ->template findChild<W*>(QLatin1String(name));
    }
    QSpinBox* Field(const char* name) {
        return window->findChild<QSpinBox*>(QLatin1String(name));
    }
    int Frame() { return GetCOREInterface()->GetTime() / GetTicksPerFrame(); }
    INode* OnlyNode() {
        const auto nodes = GetCOREInterface()->GetScene().AllNodes();
        return nodes.size() == 1 ? nodes.front() : nullptr;
    }

    static PluginLoader* plugins;
    static fs::path folder, first;
    std::unique_ptr<MainWindow> window;
};

PluginLoader* WindowTest::plugins = nullptr;
fs::path WindowTest::folder, WindowTest::first;

TEST_F(WindowTest, ACreateClickInTheViewportCreatesASelectedObjectThatScriptsName) {
    QPushButton* korvane = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Korvane")) korvane = button;
    ASSERT_NE(korvane, nullptr);
    QTest::mouseClick(korvane, Qt::LeftButton);
    EXPECT_TRUE(View()->CreationArmed());
    const QImage before = View()->grabFramebuffer();
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, View()->rect().center());

    INode* node = OnlyNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Selected());
    EXPECT_EQ(mxs::CurrentNode(), node);
    EXPECT_FALSE(korvane->isChecked());
    // The new object's icon appears where the click was.
    const QImage after = View()->grabFramebuffer();
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) ++changed;
    EXPECT_GT(changed, 50);

    // A click on empty space deselects; $ names nothing then.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(node->Selected());
    EXPECT_EQ(mxs::CurrentNode(), nullptr);
}

TEST_F(WindowTest, ADroppedFileIsLinkedSelectedAndFramed) {
    // Nothing is linked yet. A few bluish pixels are allowed for things other than a mesh.
    EXPECT_LT(ShadedPixels(), 100);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(first.string()))});
    const QPoint at = View()->rect().center();
    // A drop follows an accepted drag enter, so both are sent in that order. sendEvent returns
    // only when the event is handled, so the mime data on the stack lives long enough.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &drop);

    INode* node = OnlyNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Selected());
    IParamBlock2* block = node->GetObjectRef()->GetParamBlockByID(0);
    const ParamDef* filename = block->GetDesc()->FindParamByName(L"filename");
    EXPECT_EQ(QString::fromWCharArray(block->GetStr(filename->id)),
              QString::fromStdString(first.string()));
    // Framed: the sphere fills a good part of the view.
    EXPECT_GT(ShadedPixels(), View()->width() * View()->height() / 10);
}

TEST_F(WindowTest, DraggingTheTimeSliderMovesTheFrameAndTheMeshLeavesOutOfRange) {
    ASSERT_NE(window->CreateLinkedObject(QString::fromStdString(first.string())), nullptr);
    auto* slider = window->findChild<QSlider*>(QStringLiteral("timeSlider"));
    ASSERT_NE(slider, nullptr);
    // The range fits the ten files; typed wider, the slider reaches past them.
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 9);
    Field("rangeEnd")->setValue(100);
    EXPECT_EQ(slider->maximum(), 100);
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderGroove, slider);
    const auto xOf = [&](double share) { return groove.left() + int(share * groove.width()); };
    const int y = slider->height() / 4;

    // A press on the track goes to that frame; a drag follows the mouse.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(0.05), y));
    const int pressed = GetCOREInterface()->GetTime() / GetTicksPerFrame();
    EXPECT_NEAR(pressed, 5, 2);
    EXPECT_GT(ShadedPixels(), 2000);
    QMouseEvent move(QEvent::MouseMove, QPoint(xOf(0.6), y), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(0.6), y));
    const int dragged = GetCOREInterface()->GetTime() / GetTicksPerFrame();
    EXPECT_NEAR(dragged, 60, 3);
    EXPECT_EQ(slider->value(), dragged);
    EXPECT_EQ(Field("currentFrame")->value(), dragged);
    // Past the ten files the default out-of-range type shows nothing.
    EXPECT_LT(ShadedPixels(), 100);
}

// A frame of a sequence re-exported in place while it is on screen: the viewport shows the saved
// file and the status line says so; the Reload button draws what is on disk at once.
TEST_F(WindowTest, AnEditedFrameOnScreenIsShownAndReloadRedrawsIt) {
    const fs::path own = folder / "edited";
    const fs::path shown = WriteSphereSequence(own, 3);
    INode* node = window->CreateLinkedObject(QString::fromStdString(shown.string()));
    ASSERT_NE(node, nullptr);
    const auto shaded = [&] {
        Settle();
        return ShadedPixels();
    };
    const auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {  // ten seconds at most
            host::WaitAndRunMainThreadTasks(10);
            Settle();
        }
        return done();
    };
    const int sphere = shaded();
    ASSERT_GT(sphere, 2000);
    auto* monitorFile = Rollups<QCheckBox>("monitorFile");
    ASSERT_NE(monitorFile, nullptr);
    EXPECT_TRUE(monitorFile->isEnabled());
    ASSERT_TRUE(monitorFile->isChecked());

    std::ofstream(shown) << "v 0 0 0\nv 0.01 0 0\nv 0 0.01 0\nf 1 2 3\n";  // a speck
    ASSERT_TRUE(until([&] { return shaded() < sphere / 10; })) << shaded();
    const auto status = [&] { return window->GetStatusPanel()->StatusText(); };
    ASSERT_TRUE(until([&] { return status().contains(QStringLiteral("reloaded ball0001.obj")); }))
        << status().toStdString();

    monitorFile->click();  // off: only the button reads the file now
    ASSERT_FALSE(monitorFile->isChecked());
    WriteSphere(shown);
    for (int i = 0; i < 20; ++i) host::WaitAndRunMainThreadTasks(10);
    EXPECT_LT(shaded(), sphere / 10);  // not watched: the speck stays
    auto* reload = Rollups<QPushButton>("reloadFile");
    ASSERT_NE(reload, nullptr);
    const int redraws = GetCOREInterface()->RedrawCount();
    QTest::mouseClick(reload, Qt::LeftButton);
    EXPECT_GT(GetCOREInterface()->RedrawCount(), redraws);  // the viewport is asked to draw again
    EXPECT_GT(shaded(), sphere / 2);
}

TEST_F(WindowTest, MeshesUploadOnceAndNewFramesOfEqualTopologyOnlyTheirPositions) {
    ASSERT_NE(window->CreateLinkedObject(QString::fromStdString(first.string())), nullptr);
    using Upload = MeshBuffers::Upload;
    View()->grabFramebuffer();
    // The first draw has to send the whole mesh, as nothing of it is in the buffers yet.
    EXPECT_EQ(View()->GW().LastUpload(), Upload::All);
    View()->grabFramebuffer();  // a repaint of the same frame
    EXPECT_EQ(View()->GW().LastUpload(), Upload::None);
    window->SetFrame(1);  // the next file: the same sphere
    View()->grabFramebuffer();
    // Each sphere file has the same faces in the same order, so the buffers' topology can stay and
    // only the geometry is sent.
    EXPECT_EQ(View()->GW().LastUpload(), Upload::Geometry);
    // Comes after the upload checks, because ShadedPixels draws once more and would replace the
    // value of LastUpload.
    EXPECT_GT(ShadedPixels(), 2000);
}

TEST_F(WindowTest, TheWheelScrollsTheRollupsAndChangesOnlyTheBoxWithTheFocus) {
    INode* node = window->CreateLinkedObject(QString::fromStdString(first.string()));
    ASSERT_NE(node, nullptr);
    Settle();
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("rollupScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the rollups fit the panel: nothing to scroll";
    auto* scale = Rollups<QDoubleSpinBox>("scale");
    auto* type = Rollups<QComboBox>("playbackType");
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(type, nullptr);
    IParamBlock2* block = node->GetObjectRef()->GetParamBlockByID(0);
    const ParamDef* scaleDef = block->GetDesc()->FindParamByName(L"scale");
    const ParamDef* typeDef = block->GetDesc()->FindParamByName(L"playbackType");
    const float scaleBefore = block->GetFloat(scaleDef->id);
    const int typeBefore = block->GetInt(typeDef->id);

    struct Row {
        const char* what;
        QWidget* box;
    };
    for (const Row& row : {Row{"spinner", scale}, Row{"combo box", type}}) {
        SCOPED_TRACE(row.what);
        scroll->ensureWidgetVisible(row.box);
        window->setFocus();
        const int before = bar->value();
        Wheel(row.box, before > 0 ? 5 : -5);  // towards where the panel can go
        EXPECT_NE(bar->value(), before) << "the panel did not scroll";
        EXPECT_FLOAT_EQ(block->GetFloat(scaleDef->id), scaleBefore);
        EXPECT_EQ(block->GetInt(typeDef->id), typeBefore);
        EXPECT_FALSE(row.box->hasFocus()) << "the wheel gave the box the focus";
    }

    // Tabbed or clicked into, the box takes the wheel and the panel stays.
    scroll->ensureWidgetVisible(scale);
    scale->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(scale->hasFocus());
    int before = bar->value();
    Wheel(scale, -5);
    EXPECT_EQ(bar->value(), before);
    EXPECT_FLOAT_EQ(block->GetFloat(scaleDef->id), scaleBefore - 5 * float(scale->singleStep()));

    scroll->ensureWidgetVisible(type);
    QTest::mouseClick(type, Qt::LeftButton);  // opens the list; Escape closes it
    Settle();
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : type, Qt::Key_Escape);
    Settle();
    ASSERT_TRUE(type->hasFocus());
    before = bar->value();
    Wheel(type, -1);
    EXPECT_EQ(bar->value(), before);
    EXPECT_EQ(block->GetInt(typeDef->id), typeBefore + 1);
}

TEST_F(WindowTest, TheKeysPlayStepAndJumpWhereverTheFocusIsButInATextField) {
    ASSERT_NE(window->CreateLinkedObject(QString::fromStdString(first.string())), nullptr);
    window->SetFrame(4);
    auto* combo = Rollups<QComboBox>("playbackType");
    auto* slider = window->findChild<QSlider*>(QStringLiteral("timeSlider"));
    QWidget* tab = window->findChild<QTabWidget*>()->tabBar();
    struct Key {
        Qt::Key key;
        int frame;  // after it
    };
    for (QWidget* focus : {static_cast<QWidget*>(View()), static_cast<QWidget*>(slider), static_cast<QWidget*>(combo), tab}) {
        SCOPED_TRACE(focus->metaObject()->className());
        window->SetFrame(4);
        focus->setFocus();
        ASSERT_TRUE(focus->hasFocus());
        for (const Key& step : {Key{Qt::Key_Right, 5}, Key{Qt::Key_Right, 6}, Key{Qt::Key_Left, 5},
                                Key{Qt::Key_End, 9}, Key{Qt::Key_Right, 9}, Key{Qt::Key_Home, 0},
                                Key{Qt::Key_Left, 0}}) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            EXPECT_EQ(Frame(), step.frame) << QKeySequence(step.key).toString().toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(window->Playing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_FALSE(window->Playing());
    }
    // In the listener's line and in a frame field the keys edit the text.
    auto* input = window->findChild<ListenerInput*>(QStringLiteral("listenerInput"));
    input->setFocus();
    window->SetFrame(4);
    QTest::keyClicks(input, QStringLiteral("a b"));
    QTest::keyClick(input, Qt::Key_Left);
    QTest::keyClick(input, Qt::Key_Home);
    EXPECT_EQ(input->text(), QStringLiteral("a b"));
    EXPECT_EQ(input->cursorPosition(), 0);
    EXPECT_EQ(Frame(), 4);
    EXPECT_FALSE(window->Playing());
}

TEST_F(WindowTest, TheFrameFieldsAndButtonsMoveTheTimeAndPlaybackWithoutLoopStopsAtTheEnd) {
    ASSERT_NE(window->CreateLinkedObject(QString::fromStdString(first.string())), nullptr);
    const auto click = [this](const char* name) {
        auto* button = window->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // The fields: the current frame, the range's start and end (which never cross).
    Field("currentFrame")->setValue(3);
    EXPECT_EQ(Frame(), 3);
    Field("rangeStart")->setValue(2);
    EXPECT_EQ(GetCOREInterface()->GetAnimRangeStart(), 2 * GetTicksPerFrame());
    Field("rangeEnd")->setValue(1);  // before the start: the start gives way
    EXPECT_EQ(GetCOREInterface()->GetAnimRangeEnd(), 1 * GetTicksPerFrame());
    EXPECT_EQ(GetCOREInterface()->GetAnimRangeStart(), 0);
    Field("rangeStart")->setValue(0);
    Field("rangeEnd")->setValue(9);

    click("stepForward");
    EXPECT_EQ(Frame(), 4);
    click("stepBack");
    click("stepBack");
    EXPECT_EQ(Frame(), 2);
    click("toEnd");
    EXPECT_EQ(Frame(), 9);
    click("toStart");
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Field("currentFrame")->value(), 0);

    click("loop");  // off
    click("play");
    EXPECT_TRUE(window->Playing());
    QTRY_VERIFY_WITH_TIMEOUT(!window->Playing(), 20000);
    EXPECT_EQ(Frame(), 9);
    // The rate goes with the playback.
    EXPECT_FALSE(window->GetStatusPanel()->StatusText().contains(QStringLiteral("fps")))
        << window->GetStatusPanel()->StatusText().toStdString();
}

TEST_F(WindowTest, UndoAndRedoRoundTripAParameterChangeACreationAndADeletion) {
    INode* node = window->CreateLinkedObject(QString::fromStdString(first.string()));
    ASSERT_NE(node, nullptr);
    const ULONG handle = node->GetHandle();
    IParamBlock2* block = node->GetObjectRef()->GetParamBlockByID(0);
    const ParamID scaleId = block->GetDesc()->FindParamByName(L"scale")->id;
    auto* scale = Rollups<QDoubleSpinBox>("scale");
    // The keys as pressed over the viewport (a text field keeps Ctrl+Z for its own text).
    const auto undoKey = [this] {
        View()->setFocus();
        QTest::keySequence(View(), QKeySequence::Undo);
    };
    const auto redoKey = [this] {
        View()->setFocus();
        QTest::keyClick(View(), Qt::Key_Y, Qt::ControlModifier);
    };

    scale->setValue(2.5);  // as typed into the field
    EXPECT_FLOAT_EQ(block->GetFloat(scaleId), 2.5f);
    EXPECT_TRUE(window->SceneModified());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Untitled"))) << window->windowTitle().toStdString();
    undoKey();
    EXPECT_FLOAT_EQ(block->GetFloat(scaleId), 1.0f);
    EXPECT_DOUBLE_EQ(scale->value(), 1.0) << "the rollup shows the value undone";
    EXPECT_TRUE(node->Selected());
    redoKey();
    EXPECT_FLOAT_EQ(block->GetFloat(scaleId), 2.5f);

    // Delete takes the selected object out of the scene; undo brings it back as it was.
    window->Select(node);
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(OnlyNode(), nullptr);
    EXPECT_LT(ShadedPixels(), 100);
    undoKey();
    ASSERT_EQ(OnlyNode(), node);
    EXPECT_EQ(node->GetHandle(), handle);
    EXPECT_FLOAT_EQ(block->GetFloat(scaleId), 2.5f);
    EXPECT_GT(ShadedPixels(), 2000);
    redoKey();
    EXPECT_EQ(OnlyNode(), nullptr);
    undoKey();  // the deletion
    undoKey();  // the scale
    undoKey();  // the creation
    EXPECT_EQ(OnlyNode(), nullptr);
    redoKey();
    EXPECT_EQ(OnlyNode(), node);
    EXPECT_FLOAT_EQ(block->GetFloat(scaleId), 1.0f);
    // A new change drops what was undone.
    window->Select(node);
    Rollups<QDoubleSpinBox>("scale")->setValue(3.0);
    redoKey();
    EXPECT_FLOAT_EQ(block->GetFloat(scaleId), 3.0f);
}

TEST_F(WindowTest, FramingFitsATallPanelInWidthAndHeight) {
    const fs::path panel = folder / "panel.obj";
    // 10 wide, 100 tall, upright in the XZ plane, as an exporter writes a quad.
    std::ofstream(panel) << "v -5 0 0\nv 5 0 0\nv 5 0 100\nv -5 0 100\nf 1 2 3\nf 1 3 4\n";
    INode* node = window->CreateLinkedObject(QString::fromStdString(panel.string()));
    ASSERT_NE(node, nullptr);
    struct Row {
        const char* how;
        std::function<void()> frame;
    };
    for (const Row& row : {Row{"Z frames all", [this] { QTest::keyClick(window.get(), Qt::Key_Z); }},
                           Row{"F frames the selection", [this] { QTest::keyClick(window.get(), Qt::Key_F); }}}) {
        SCOPED_TRACE(row.how);
        window->GetViewport()->ZoomExtents();  // from a framing of its own
        QTest::mouseMove(View(), View()->rect().center());
        window->setFocus();
        row.frame();
        const QImage image = View()->grabFramebuffer();
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (ShadedPixel(c.red(), c.green(), c.blue())) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        ASSERT_GE(bottom, 0) << "the panel is not in view";
        EXPECT_GT(top, 0) << "cut off at the top";
        EXPECT_LT(bottom, image.height() - 1) << "cut off at the bottom";
        EXPECT_GT(bottom - top, image.height() / 3) << "framed too small";
    }
}

TEST_F(WindowTest, ANewSceneOrQuitAsksToSaveChangesAndCancelKeepsTheScene) {
    INode* node = window->CreateLinkedObject(QString::fromStdString(first.string()));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(window->SceneModified());
    EXPECT_TRUE(window->isWindowModified());
    const auto answer = [](QMessageBox::StandardButton button, QString* asked) {
        QTimer::singleShot(0, [button, asked] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            *asked = box->text();
            box->button(button)->click();
        });
    };
    QString asked;
    answer(QMessageBox::Cancel, &asked);
    window->close();
    EXPECT_EQ(asked, QStringLiteral("Save changes?"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(OnlyNode(), node);

    asked.clear();
    answer(QMessageBox::Cancel, &asked);
    QTest::keySequence(window.get(), QKeySequence::New);
    EXPECT_EQ(asked, QStringLiteral("Save changes?"));
    EXPECT_EQ(OnlyNode(), node);

    asked.clear();
    answer(QMessageBox::Discard, &asked);
    QTest::keySequence(window.get(), QKeySequence::New);
    EXPECT_EQ(asked, QStringLiteral("Save changes?"));
    EXPECT_EQ(OnlyNode(), nullptr);
    EXPECT_FALSE(window->SceneModified());
    // Nothing changed since: no question.
    asked.clear();
    answer(QMessageBox::Cancel, &asked);
    QTest::keySequence(window.get(), QKeySequence::New);
    QApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(WindowTest, EscapeStopsABigImportAndTheNextImportRunsToItsEnd) {
    // A grid of 400 x 400 quads, as an exporter writes a dense scan: a few reports of progress.
    // In a folder of its own: where earlier tests' objects watch, its writing would be seen as a
    // save under way, and the read set aside for a second one after it, which no key stops.
    fs::create_directories(folder / "scan");
    const fs::path big = folder / "scan" / "scan.obj";
    {
        std::ofstream out(big);
        constexpr int kSide = 401;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) out << "v " << x * 0.1 << ' ' << y * 0.1 << " 0\n";
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x) {
                const int a = y * kSide + x + 1;
                out << "f " << a << ' ' << a + 1 << ' ' << a + kSide + 1 << ' ' << a + kSide << '\n';
            }
    }
    // The key is pressed while the file loads.
    QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    INode* node = window->CreateLinkedObject(QString::fromStdString(big.string()));
    ASSERT_NE(node, nullptr);
    Settle();
    const auto faces = [node] {
        auto* simple = dynamic_cast<SimpleObjectBase*>(node->GetObjectRef());
        return simple ? simple->mesh.getNumFaces() : -1;
    };
    EXPECT_EQ(faces(), 0) << "the import ran to its end";
    EXPECT_LT(ShadedPixels(), 100);

    // Reload reads it whole.
    auto* reload = Rollups<QPushButton>("reloadFile");
    ASSERT_NE(reload, nullptr);
    QTest::mouseClick(reload, Qt::LeftButton);
    Settle();
    EXPECT_EQ(faces(), 2 * 400 * 400);
    window->FrameAll();
    EXPECT_GT(ShadedPixels(), 2000);
}

TEST_F(WindowTest, AFrameRewrittenOnDiskIsShownAndReloadRedrawsAtOnce) {
    const fs::path edited = folder / "edited";
    const fs::path firstEdited = WriteSphereSequence(edited, 5);
    INode* node = window->CreateLinkedObject(QString::fromStdString(firstEdited.string()));
    ASSERT_NE(node, nullptr);
    window->SetFrame(2);  // ball0003.obj
    Settle();
    const int before = ShadedPixels();
    ASSERT_GT(before, 2000);

    // Re-exported in place while on screen: the watcher reloads it and the picture follows.
    WriteSphere(edited / "ball0003.obj", 10);
    QTRY_VERIFY_WITH_TIMEOUT(window->GetStatusPanel()->StatusText().contains(QStringLiteral("reloaded ball0003.obj")),
                             20000);
    Settle();
    EXPECT_LT(ShadedPixels(), before / 3) << "the old mesh is still shown";

    // Without monitoring, Reload reads it again and the viewport shows it at once.
    auto* monitor = Rollups<QCheckBox>("monitorFile");
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isEnabled()) << "monitoring a sequence is allowed";
    monitor->setChecked(false);
    WriteSphere(edited / "ball0003.obj", 30);
    Settle();
    EXPECT_LT(ShadedPixels(), before / 3);
    QTest::mouseClick(Rollups<QPushButton>("reloadFile"), Qt::LeftButton);
    Settle();
    EXPECT_GT(ShadedPixels(), before * 2 / 3);
}

TEST_F(WindowTest, LoadCacheOfTheSameSequenceKeepsThePlaybackSettingsAndTheRollupShowsThem) {
    INode* node = window->CreateLinkedObject(QString::fromStdString(first.string()));
    ASSERT_NE(node, nullptr);
    IParamBlock2* block = node->GetObjectRef()->GetParamBlockByID(0);
    const auto param = [block](const wchar_t* name) { return block->GetDesc()->FindParamByName(name)->id; };
    // Set as a user does, in the rollup: Custom Start from 10 at half rate, Ping Pong.
    auto* type = Rollups<QComboBox>("playbackType");
    type->setCurrentIndex(type->findData(1));
    Rollups<QDoubleSpinBox>("playbackStart")->setValue(10);
    Rollups<QDoubleSpinBox>("playbackRate")->setValue(0.5);
    QTest::mouseClick(Rollups<QRadioButton>("radio_pingpong"), Qt::LeftButton);
    ASSERT_EQ(block->GetInt(param(L"outOfRangeType")), 1);

    const fs::path cacheFile = folder / "balls.kvc";
    Type(QStringLiteral("$.fn.CacheMeshes()"));
    Type(QStringLiteral("$.fn.SaveCache \"%1\"").arg(QString::fromStdString(cacheFile.string())));
    Type(QStringLiteral("$.fn.ClearCache()"));
    Type(QStringLiteral("$.fn.LoadCache \"%1\"").arg(QString::fromStdString(cacheFile.string())));
    Settle();
    ASSERT_TRUE(fs::exists(cacheFile)) << ListenerText().toStdString();
    EXPECT_TRUE(ListenerText().endsWith(QStringLiteral("\"\ntrue\n"))) << ListenerText().toStdString();
    EXPECT_EQ(block->GetInt(param(L"playbackType")), 1);
    EXPECT_FLOAT_EQ(block->GetFloat(param(L"playbackStart")), 10.0f);
    EXPECT_FLOAT_EQ(block->GetFloat(param(L"playbackRate")), 0.5f);
    EXPECT_EQ(block->GetInt(param(L"outOfRangeType")), 1);
    // The rollup shows what the object holds.
    EXPECT_EQ(Rollups<QComboBox>("playbackType")->currentData().toInt(), 1);
    EXPECT_DOUBLE_EQ(Rollups<QDoubleSpinBox>("playbackStart")->value(), 10.0);
    EXPECT_DOUBLE_EQ(Rollups<QDoubleSpinBox>("playbackRate")->value(), 0.5);
    EXPECT_TRUE(Rollups<QRadioButton>("radio_pingpong")->isChecked());
    fs::remove(cacheFile);
}

TEST_F(WindowTest, TheSelectionTintsTheShadingInsteadOfCoveringIt) {
    INode* node = window->CreateLinkedObject(QString::fromStdString(first.string()));
    ASSERT_NE(node, nullptr);
    // Of the sphere's pixels, the share of its commonest colour: lines drawn over the shading
    // in one colour make it large, a tint of the shading keeps it small.
    const auto commonest = [this](int* count) {
        const QImage image = View()->grabFramebuffer();
        std::map<QRgb, int> colours;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (!ShadedPixel(c.red(), c.green(), c.blue())) continue;
                ++colours[c.rgb()];
                ++n;
            }
        *count = n;
        int most = 0;
        for (const auto& [colour, times] : colours) most = std::max(most, times);
        return n > 0 ? double(most) / n : 1.0;
    };
    int selectedPixels = 0, plainPixels = 0;
    ASSERT_TRUE(node->Selected());
    const double selected = commonest(&selectedPixels);
    window->Select(nullptr);
    const double plain = commonest(&plainPixels);
    ASSERT_GT(plainPixels, 2000);
    EXPECT_NEAR(double(selectedPixels) / plainPixels, 1.0, 0.15);
    EXPECT_LT(selected, 3 * plain + 0.02) << "one colour covers the shading";
}

TEST_F(WindowTest, ChangesWithoutAnUndoStepStillMarkTheSceneChanged) {
    INode* node = window->CreateLinkedObject(QString::fromStdString(first.string()));
    ASSERT_NE(node, nullptr);
    const fs::path scene = folder / "marked.kvs";
    std::wstring error;
    ASSERT_TRUE(SaveSceneFile(scene.wstring(), &error)) << QString::fromStdWString(error).toStdString();
    const auto reopen = [&] {
        ASSERT_TRUE(window->OpenScene(QString::fromStdString(scene.string())));
        ASSERT_NE(OnlyNode(), nullptr);
        window->Select(OnlyNode());
        EXPECT_FALSE(window->SceneModified());
        EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("marked.kvs"))) << window->windowTitle().toStdString();
    };
    reopen();
    // A script.
    Type(QStringLiteral("$.scale = 2"));
    EXPECT_TRUE(window->SceneModified());
    reopen();
    // The object itself, as its file button sets the file.
    IParamBlock2* block = OnlyNode()->GetObjectRef()->GetParamBlockByID(0);
    const ParamID filename = block->GetDesc()->FindParamByName(L"filename")->id;
    block->SetValue(filename, 0, (folder / "ball0002.obj").wstring().c_str());
    EXPECT_TRUE(window->SceneModified());
    reopen();
    // A rollup edit undone: as saved again.
    Rollups<QDoubleSpinBox>("scale")->setValue(4.0);
    EXPECT_TRUE(window->SceneModified());
    View()->setFocus();
    QTest::keySequence(View(), QKeySequence::Undo);
    EXPECT_FALSE(window->SceneModified());
}

TEST_F(WindowTest, FileDialogsOpenWhereTheLastFileWasChosenAndWideEnoughForTheirColumns) {
    QAction* link = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == QStringLiteral("&Link Mesh File...")) link = action;
    ASSERT_NE(link, nullptr);
    struct Seen {
        QString folder;
        int width = 0;
    };
    // Answers the dialog when it shows: with a file to choose, or cancelled.
    const auto answer = [](Seen* seen, QString choose) {
        QTimer::singleShot(0, [seen, choose] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen->folder = dialog->directory().absolutePath();
            seen->width = dialog->width();
            if (choose.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(choose);
            static_cast<QDialog*>(dialog)->accept();  // the file dialog's own, through its base
        });
    };
    Seen firstTime, secondTime;
    answer(&firstTime, QString::fromStdString(first.string()));
    link->trigger();
    EXPECT_EQ(firstTime.folder, QDir::homePath()) << "not the folder the program started in";
    EXPECT_GE(firstTime.width, 900);
    ASSERT_NE(OnlyNode(), nullptr) << "the file chosen was not linked";
    answer(&secondTime, QString());
    link->trigger();
    EXPECT_EQ(secondTime.folder, QString::fromStdString(folder.string()));
}

TEST_F(WindowTest, TheListenerEchoesEachLineThenItsResultAndTheSliderFollowsTheTime) {
    ASSERT_NE(window->CreateLinkedObject(QString::fromStdString(first.string())), nullptr);
    Type(QStringLiteral("$.name"));
    Type(QStringLiteral("selection[1].name"));
    Type(QStringLiteral("sliderTime = 7"));
    EXPECT_TRUE(ListenerText().contains(QStringLiteral(
        "$.name\n\"Korvane001\"\nselection[1].name\n\"Korvane001\"\nsliderTime = 7\n7\n")))
        << ListenerText().toStdString();
    auto* slider = window->findChild<QSlider*>(QStringLiteral("timeSlider"));
    EXPECT_EQ(slider->value(), 7);
    // The slider's range follows the scene's animation range.
    GetCOREInterface()->SetAnimRange(0, 240 * GetTicksPerFrame());
    GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
    EXPECT_EQ(slider->maximum(), 240);
    GetCOREInterface()->SetAnimRange(0, 100 * GetTicksPerFrame());

    // A block pasted in one go runs as typed; Up recalls the last line.
    auto* input = window->findChild<ListenerInput*>(QStringLiteral("listenerInput"));
    QGuiApplication::clipboard()->setText(QStringLiteral("(\n  x = 40\n  x + 2\n)\n"));
    input->setFocus();
    QTest::keySequence(input, QKeySequence::Paste);
    EXPECT_TRUE(ListenerText().endsWith(QStringLiteral("(\n  x = 40\n  x + 2\n)\n42\n")))
        << ListenerText().toStdString();
    QTest::keyClick(input, Qt::Key_Up);
    EXPECT_EQ(input->text(), QStringLiteral(")"));
    QTest::keyClick(input, Qt::Key_Down);
    EXPECT_EQ(input->text(), QString());
}

TEST_F(WindowTest, ClearListenerEmptiesThePane) {
    Type(QStringLiteral("print \"before\""));
    Type(QStringLiteral("clearListener()"));
    Type(QStringLiteral("1 + 1"));
    EXPECT_FALSE(ListenerText().contains(QStringLiteral("before"))) << ListenerText().toStdString();
    EXPECT_TRUE(ListenerText().endsWith(QStringLiteral("1 + 1\n2\n"))) << ListenerText().toStdString();
}

TEST_F(WindowTest, EscapeStopsALongScript) {
    // The key arrives while the script runs, as a user's would.
    QTimer::singleShot(300, [this] {
        QKeyEvent* escape = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // postEvent takes ownership of the event, so it must be allocated with new and not deleted
        // here.
        QCoreApplication::postEvent(window->ListenerPane(), escape);
    });
    // Long enough to be still running when the timer fires after 300 ms. The timer can only fire
    // if the interpreter lets Qt process events during the loop.
    Type(QStringLiteral("for i = 1 to 100000000 do (x = i)"));
    EXPECT_TRUE(ListenerText().contains(QStringLiteral("-- Runtime error: ** interrupted **")))
        << ListenerText().toStdString();
    // The listener goes on, and the next script is not stopped.
    Type(QStringLiteral("for i = 1 to 10000 do (i * 2)"));
    // A stop request left over from Escape would break one of these two scripts, and the listener
    // would not end with the plain result 2.
    Type(QStringLiteral("1 + 1"));
    EXPECT_TRUE(ListenerText().endsWith(QStringLiteral("1 + 1\n2\n"))) << ListenerText().toStdString();
}

}  // namespace
