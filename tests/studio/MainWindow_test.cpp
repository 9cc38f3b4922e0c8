// The main window with the plug-ins loaded: linking a file creates a Korvane object through the
// creation callback at the viewport's point, selects it and opens its rollups.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "apps/studio/MainWindow.h"
#include "apps/studio/ProgressDialog.h"
#include "apps/studio/ProgressCtrl.h"
#include "apps/studio/ShownImportFailure.h"
#include "apps/studio/StatusPanel.h"
#include "apps/studio/StudioServices.h"
#include "apps/studio/Viewport.h"
#include "api/KorvaneState.h"
#include "host/Interface.h"
#include "host/ParamBlock2.h"
#include "host/PluginLoader.h"
#include "host/SceneFile.h"
#include "host/Services.h"
#include "tests/studio/SphereFiles.h"
#include "tests/studio/StudioApp.h"
#include "tests/support/ScratchFolder.h"

namespace {

// The plug-ins are loaded once for the suite, while each test builds its own window. The window is
// a plain member, so the QApplication made in SetUpTestSuite has to exist before the first fixture
// object does.
class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StudioApp();
        RegisterProgressCtrlWidget();
        plugins = new PluginLoader;
        plugins->LoadFolder(KORVANE_PLUGIN_DIR);
    }
    static void TearDownTestSuite() {
        // Objects of plug-in classes must be gone before the loader that brought those classes in
        // is deleted.
        GetCOREInterface()->GetScene().Reset();
        delete plugins;
        plugins = nullptr;
    }
    void TearDown() override {
        // Deselect first, so that the window no longer holds a node when Reset empties the scene.
        // The window itself is destroyed only after TearDown returns.
        window.Select(nullptr);
        GetCOREInterface()->GetScene().Reset();
    }

    static PluginLoader* plugins;
    MainWindow window;
};

PluginLoader* MainWindowTest::plugins = nullptr;

TEST_F(MainWindowTest, LinkingAFileCreatesASelectedObjectAtTheClickedPoint) {
    ASSERT_NE(FindKorvaneClass(), nullptr);
    ViewExp& view = window.GetViewport()->View();
    // Off the centre by 40 and 30 pixels, so a node simply put in the middle of the view would not
    // match.
    const IPoint2 at(view.Projection().width / 2 + 40, view.Projection().height / 2 + 30);
    IPoint2 snappedScreen;
    // The view's own snapping supplies the expected position, which keeps the test free of fixed
    // world coordinates. Only z is compared with a constant, 0.
    const Point3 expected = view.SnapPoint(at, snappedScreen);

    const QString path = QStringLiteral(KORVANE_FIXTURES "/obj/quad.obj");
    INode* node = window.CreateLinkedObject(path, &at);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Selected());
    const Point3 placed = node->GetNodeTM(0).GetTrans();
    EXPECT_NEAR(placed.x, expected.x, 1e-3f);
    EXPECT_NEAR(placed.y, expected.y, 1e-3f);
    EXPECT_NEAR(placed.z, 0.0f, 1e-3f);

    IParamBlock2* block = node->GetObjectRef()->GetParamBlockByID(0);
    ASSERT_NE(block, nullptr);
    // Looked up by name, so the test does not depend on the parameter's numeric id.
    const ParamDef* filename = block->GetDesc()->FindParamByName(L"filename");
    ASSERT_NE(filename, nullptr);
    EXPECT_EQ(QString::fromWCharArray(block->GetStr(filename->id)), path);
    EXPECT_EQ(GetCOREInterface()->GetCommandPanelTaskMode(), TASK_MODE_MODIFY);
}

// The status line names why the file shown failed to import; a sound file has nothing to add.
TEST_F(MainWindowTest, TheStatusLineSaysWhyTheShownFileFailed) {
    ScratchFolder scratch;
    std::ofstream(scratch.Path() / "broken.obj") << "v 0 0 0\n\nf 1 1 99999999\n";
    INode* broken =
        window.CreateLinkedObject(QString::fromStdString((scratch.Path() / "broken.obj").string()));
    ASSERT_NE(broken, nullptr);
    const std::wstring reason = ShownImportFailure(broken, GetCOREInterface()->GetTime());
    EXPECT_EQ(reason, L"line 3: face index 99999999 out of range (1 vertex)");
    INode* sound = window.CreateLinkedObject(QStringLiteral(KORVANE_FIXTURES "/obj/quad.obj"));
    EXPECT_EQ(ShownImportFailure(sound, GetCOREInterface()->GetTime()), L"");

    StatusPanel& panel = *window.GetStatusPanel();
    panel.SetStatus(std::nullopt, QStringLiteral("/data/broken.obj"),
                    QString::fromStdWString(reason));
    EXPECT_EQ(
        panel.StatusText(),
        "/data/broken.obj: import failed: line 3: face index 99999999 out of range (1 vertex)");
    panel.SetStatus(24.0, QStringLiteral("/data/quad.obj"));
    EXPECT_EQ(panel.StatusText(), "24.0 fps    /data/quad.obj");
    panel.SetStatus(std::nullopt, QStringLiteral("/data/quad.obj"), {}, QStringLiteral("reloaded quad.obj"));
    EXPECT_EQ(panel.StatusText(), "/data/quad.obj    reloaded quad.obj");
}

// A cancelled import of the file shown is named on the status line; an import that ran is not.
TEST_F(MainWindowTest, TheStatusLineSaysTheShownFilesImportWasCancelled) {
    struct Stop : platform::Interrupter {
        std::atomic<bool> raised{true};
        bool WasInterrupted() override { return raised; }
    } stop;
    GetHostServices().SetProgramStop(&stop);  // as Esc or the loading bar's Cancel raise it
    INode* node = window.CreateLinkedObject(QStringLiteral(KORVANE_FIXTURES "/obj/quad.obj"));
    GetHostServices().SetProgramStop(&SingleImportStop());
    ASSERT_NE(node, nullptr);
    const TimeValue t = GetCOREInterface()->GetTime();
    const std::wstring cancel = ShownImportCancel(node, t);
    EXPECT_EQ(cancel, L"import of quad.obj cancelled");
    EXPECT_EQ(ShownImportFailure(node, t), L"");

    StatusPanel& panel = *window.GetStatusPanel();
    panel.SetStatus(std::nullopt, QStringLiteral("/data/quad.obj"), {}, QString::fromStdWString(cancel));
    EXPECT_EQ(panel.StatusText(), "/data/quad.obj    import of quad.obj cancelled");

    INode* imported = window.CreateLinkedObject(QStringLiteral(KORVANE_FIXTURES "/obj/quad.obj"));
    EXPECT_EQ(ShownImportCancel(imported, t), L"");
}

TEST_F(MainWindowTest, TheEditedObjectKeepsItsRollupsUpToDate) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "studio_sequence";
    std::filesystem::create_directories(folder);
    // Both files hold the same quad, so only their numbers tell them apart. The folder is left
    // behind after the test, and overwrite_existing lets the next run copy over it.
    for (const char* name : {"shot0001.obj", "shot0002.obj"})
        std::filesystem::copy_file(KORVANE_FIXTURES "/obj/quad.obj", folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    INode* node = window.CreateLinkedObject(QString::fromStdString((folder / "shot0001.obj").string()));
    ASSERT_NE(node, nullptr);
    auto* usedFile = window.findChild<QLabel*>(QStringLiteral("usedFile"));
    ASSERT_NE(usedFile, nullptr);

    window.SetFrame(1);
    // Frame 1 belongs to the second file. The object is asked about the new time before the label
    // is read.
    node->GetObjectRef()->ObjectValidity(GetCOREInterface()->GetTime());
    EXPECT_TRUE(usedFile->text().endsWith(QStringLiteral("0002.obj"))) << usedFile->text().toStdString();  // compacted to fit
    // The scene time belongs to the global interface, not to the window, and TearDown does not put
    // it back. Without this the next test would start at frame 1.
    window.SetFrame(0);
}

TEST_F(MainWindowTest, TimeSliderMovesTheSceneTime) {
    window.SetFrame(12);
    // Scene time is counted in ticks, so frame 12 is twelve times the ticks of one frame.
    EXPECT_EQ(GetCOREInterface()->GetTime(), 12 * GetTicksPerFrame());
    window.SetFrame(0);
}

TEST_F(MainWindowTest, ScenesRoundTripThroughTheirFiles) {
    const QString path = QStringLiteral(KORVANE_FIXTURES "/obj/quad.obj");
    ASSERT_NE(window.CreateLinkedObject(path), nullptr);
    const std::string scene = ::testing::TempDir() + "studio_scene.kvs";
    ASSERT_TRUE(SaveSceneFile(QString::fromStdString(scene).toStdWString(), nullptr));
    EXPECT_TRUE(IsSceneFile(QString::fromStdString(scene)));
    EXPECT_FALSE(IsSceneFile(path));
    // A FIFO named as a scene is no scene, and is not waited on (its open would block).
    const std::string pipe = ::testing::TempDir() + "studio_pipe.kvs";
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_FALSE(IsSceneFile(QString::fromStdString(pipe)));
    std::filesystem::remove(pipe);

    window.Select(nullptr);
    GetCOREInterface()->GetScene().Reset();
    ASSERT_TRUE(window.OpenScene(QString::fromStdString(scene)));
    EXPECT_EQ(GetCOREInterface()->GetScene().AllNodes().size(), 1u);
}

// Escape in the caching dialog before its timer has started the workers: the run stops before its
// first import and the cache keeps what it had; the next run caches the sequence.
TEST_F(MainWindowTest, EscapeAsTheCachingDialogOpensStopsTheRunBeforeItsFirstImport) {
    ScratchFolder scratch;
    const std::filesystem::path first = WriteSphereSequence(scratch.Path() / "balls", 12);
    InstallStudioServices(&window, window.ListenerPane(), [] {});
    window.show();
    INode* node = window.CreateLinkedObject(QString::fromStdString(first.string()));
    ASSERT_NE(node, nullptr);
    auto* state = static_cast<IKorvaneState*>(node->GetObjectRef()->GetInterface(KORVANE_STATE_INTERFACE_ID));
    ASSERT_NE(state, nullptr);
    auto* cacheMeshes = window.findChild<QPushButton*>(QStringLiteral("cacheMeshes"));
    ASSERT_NE(cacheMeshes, nullptr);
    const int32_t imports = state->ImportCount();
    const std::vector<int32_t> cached = state->CachedIndices();  // what the first build cached
    // Pressed as soon as the dialog is up, well before its timer.
    bool pressed = false;
    std::function<void()> pressEscape = [&] {
        if (auto* dialog = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget())) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog, &escape);
            pressed = true;
            return;
        }
        QTimer::singleShot(0, pressEscape);
    };
    // A question a worker asks ("Cancel Caching") is answered No: the run goes on.
    int questions = 0;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->button(QMessageBox::No)) {
            ++questions;
            box->button(QMessageBox::No)->click();
        }
    });
    answering.start(5);
    QTimer::singleShot(0, pressEscape);
    cacheMeshes->click();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(state->CachedIndices(), cached);
    EXPECT_EQ(state->ImportCount(), imports);
    // The Escape the dialog took is not asked about again in the next run, which caches all.
    cacheMeshes->click();
    EXPECT_EQ(state->CachedIndices().size(), 12u);
    EXPECT_EQ(questions, 0);
    ResetStudioServices();
}

}  // namespace
