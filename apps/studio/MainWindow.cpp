/*
 * Builds the studio's main window and ties its viewport, time bar, command panel, listener and
 * undo stack to the host's scene. The host holds the current time and the range: the controls
 * write to it, and SyncTimeBar copies its values back with signals blocked. SceneChanged syncs the
 * bar, evaluates the scene and asks for a repaint. Select moves the editing from one node to
 * another and has to run before nodes leave the scene. Whether the scene counts as modified
 * follows from the undo stack's version and a flag for changes the stack does not record.
 */
#include "apps/studio/MainWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "apps/studio/CurrentFile.h"
#include "apps/studio/ListenerInput.h"
#include "apps/studio/ScriptInterrupt.h"
#include "apps/studio/ShownImportFailure.h"
#include "apps/studio/StatusPanel.h"
#include "apps/studio/StudioServices.h"
#include "apps/studio/TimeSlider.h"
#include "apps/studio/Viewport.h"
#include "host/ClassDirectory.h"
#include "host/EditPanel.h"
#include "host/Interface.h"
#include "host/ObjectCreation.h"
#include "host/ParamBlock2.h"
#include "host/SceneFile.h"
#include "host/qt/ParamEdits.h"
#include "host/Services.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#ifdef KORVANE_STUDIO_ROLLUPS
#include "host/qt/RollupPanel.h"
#endif
#ifdef KORVANE_STUDIO_SCRIPT
#include "host/script/Interpreter.h"
#include "host/script/Listener.h"
#include "host/script/scene/ScriptEngine.h"
#include "host/script/scene/ScriptProgress.h"
#endif

namespace {

// The creation click the viewport received, handed to the host's creation loop once.
class ViewportClick : public ICreationClickSource {
public:
    ViewportClick(ViewExp* view, IPoint2 at) : view(view), at(at) {}
    bool NextClick(CreationClick& click) override {
        if (done) return false;
        done = true;
        click = {view, MOUSE_POINT, at, 0};
        return true;
    }

private:
    // Borrowed, so the view has to outlive this source. Create removes the source as soon as the
    // creation returns.
    ViewExp* view;
    IPoint2 at;
    bool done = false;
};

// Rounds down rather than towards zero, so a negative time belongs to the frame it lies in. With
// 160 ticks a frame, 159 gives 0, while -1 and -160 both give -1 and -161 gives -2. Plain division
// would put -1 in frame 0.
int FrameOf(TimeValue t) {
    const int tpf = GetTicksPerFrame();
    return t >= 0 ? t / tpf : -((-t + tpf - 1) / tpf);
}

// Playback samples the clock this many times per frame, so a frame shows close to its time.
constexpr int kPlaySamplesPerFrame = 2;
// Paints are counted for this long before the frame rate is shown again.
constexpr int kFpsWindowMs = 500;

QSpinBox* FrameField(const QString& name, const QString& tip) {
    auto* field = new QSpinBox;
    field->setObjectName(name);
    field->setToolTip(tip);
    field->setRange(-999999, 999999);
    field->setKeyboardTracking(false);  // a typed number counts once it is complete
    field->setAlignment(Qt::AlignRight);
    // Measured for a sign and six digits, the longest value the range above allows.
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("-000000")) + 30);
    return field;
}

QToolButton* TimeButton(const QString& name, QStyle::StandardPixmap icon, const QString& tip) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(button->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Null when the directory has no class under this id, or one that is not a ClassDesc2. Create then
// makes nothing.
ClassDesc2* FindKorvaneClass() {
    return dynamic_cast<ClassDesc2*>(
        GetClassDirectory().FindClass(GEOMOBJECT_CLASS_ID, Class_ID(0x6b5f2fd9, 0x2ef61c03)));
}

// The widgets are built first, because SyncTimeBar at the end writes into the time bar's fields.
// The two listeners set on the host capture this window, so the destructor has to take them off
// again.
MainWindow::MainWindow() {
    resize(1280, 800);

    viewport = new Viewport;
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(viewport, 1);
    leftLayout->addWidget(BuildTimeBar());

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(left);
    splitter->addWidget(BuildCommandPanel());
    // Only the viewport's side has a stretch factor, so extra width goes to it and the command
    // panel keeps its size.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({960, 320});

    auto* vertical = new QSplitter(Qt::Vertical);
    vertical->addWidget(splitter);
    vertical->addWidget(BuildListener());
    vertical->setStretchFactor(0, 1);
    vertical->setSizes({580, 170});  // the listener shows about eight lines

    auto* central = new QWidget;
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(vertical, 1);
    statusPanel = new StatusPanel;
    centralLayout->addWidget(statusPanel);
    setCentralWidget(central);
    BuildMenus();
    BuildShortcuts();
    UpdateTitle();
    // Changes made through the rollups are undone as the user made them.
    MaxSDK::SetParamEditListener([this](const MaxSDK::ParamEdit& edit) {
        undo.RecordParamEdit(edited, edit);
        UpdateTitle();
    });
    // The edited object's other parameter changes (a file chosen with its button, a reset of
    // the playback) have no undo, but the scene is no longer the one saved.
    MaxSDK::SetParamChangeListener([this](IParamBlock2*, ParamID) {
        // Undo and redo set parameters too. Without this test, stepping back to the saved state
        // would still leave the scene marked as changed.
        if (steppingUndo) return;  // the stack's version tells
        changedOutsideUndo = true;
        UpdateTitle();
    });

    connect(viewport, &Viewport::NodeClicked, this, &MainWindow::Select);
    connect(viewport, &Viewport::Painted, this, &MainWindow::Painted);
    connect(viewport, &Viewport::FilesDropped, this,
            [this](const QStringList& paths, const IPoint2& at) {
                // Every file dropped becomes an object of its own, all at the same point. Only the
                // first can find the scene empty and have the view framed on it.
                for (const QString& path : paths) CreateLinkedObject(path, &at);
            });
    // Qt's default timers may be off by some percent of their interval, which would show as uneven
    // playback.
    playTimer.setTimerType(Qt::PreciseTimer);
    connect(&playTimer, &QTimer::timeout, this, &MainWindow::PlayStep);
    SyncTimeBar();
}

// The listeners go first, so that ending the edit in Select cannot call back into a window being
// destroyed. The edit panel goes last, as the edited object may still use it while it closes its
// rollups.
MainWindow::~MainWindow() {
    MaxSDK::SetParamEditListener(nullptr);
    MaxSDK::SetParamChangeListener(nullptr);
    Select(nullptr);
    SetEditPanel(nullptr);
}

void MainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New Scene"), this, &MainWindow::NewScene, QKeySequence::New);
    file->addAction(
        QStringLiteral("&Open Scene..."), this,
        [this] {
            // Asked before the file dialog opens, so a cancel here leaves the scene as it is.
            if (!MaySetSceneAside()) return;
            const QString path = ChooseFile(false, QStringLiteral("Open Scene"),
                                            QStringLiteral("Korvane Scenes (*.kvs);;All Files (*)"));
            if (!path.isEmpty()) OpenScene(path);
        },
        QKeySequence::Open);
    file->addAction(QStringLiteral("&Save Scene..."), this, &MainWindow::SaveScene, QKeySequence::Save);
    file->addAction(QStringLiteral("&Link Mesh File..."), this, [this] {
        const QString path = ChooseFile(
            false, QStringLiteral("Link Mesh File"),
            QStringLiteral("Mesh Files (*.obj *.ply *.stl *.ofl *.fbx *.dae *.gltf *.glb);;All Files (*)"));
        if (!path.isEmpty()) CreateLinkedObject(path);
    });
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close, QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // After an undo or redo, an object that left the scene is no longer edited.
    const auto stepped = [this] {
        // The node's handle is looked up again in the scene. If it leads to nothing or to another
        // node, the edited one is no longer there.
        if (edited && GetCOREInterface()->GetScene().GetINodeByHandle(edited->GetHandle()) != edited)
            Select(nullptr);
        SceneChanged();
    };
    QAction* undoAction = edit->addAction(QStringLiteral("&Undo"), this, [this, stepped] {
        steppingUndo = true;
        undo.Undo();
        steppingUndo = false;
        stepped();
    });
    undoAction->setShortcut(QKeySequence::Undo);
    QAction* redoAction = edit->addAction(QStringLiteral("&Redo"), this, [this, stepped] {
        steppingUndo = true;
        undo.Redo();
        steppingUndo = false;
        stepped();
    });
    redoAction->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence::Redo});
    connect(edit, &QMenu::aboutToShow, this, [this, undoAction, redoAction] {
        undoAction->setEnabled(undo.CanUndo());
        redoAction->setEnabled(undo.CanRedo());
    });
    edit->addSeparator();
    edit->addAction(QStringLiteral("&Delete"), this, &MainWindow::DeleteSelection, QKeySequence::Delete);
    edit->addAction(QStringLiteral("&Frame Selection"), this, &MainWindow::FrameSelection,
                    QKeySequence(Qt::Key_F));
    edit->addAction(QStringLiteral("Frame &All"), this, &MainWindow::FrameAll, QKeySequence(Qt::Key_Z));
}

void MainWindow::BuildShortcuts() {
    // Wherever the focus is, except in a text field, which keeps its keys (Qt gives them to it).
    const auto add = [this](QKeySequence key, auto action) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_Space), [this] { SetPlaying(!Playing()); });
    add(QKeySequence(Qt::Key_Left), [this] { StepFrame(-1); });
    add(QKeySequence(Qt::Key_Right), [this] { StepFrame(1); });
    add(QKeySequence(Qt::Key_Home), [this] { JumpToStart(); });
    add(QKeySequence(Qt::Key_End), [this] { JumpToEnd(); });
}

// The widgets start without the host's values. SyncTimeBar fills them in once the constructor has
// built everything.
QWidget* MainWindow::BuildTimeBar() {
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    auto* toStart = TimeButton(QStringLiteral("toStart"), QStyle::SP_MediaSkipBackward,
                               QStringLiteral("To the range's start (Home)"));
    auto* back = TimeButton(QStringLiteral("stepBack"), QStyle::SP_MediaSeekBackward,
                            QStringLiteral("One frame back (Left)"));
    playButton = new QPushButton(QStringLiteral("Play"));
    playButton->setObjectName(QStringLiteral("play"));
    playButton->setCheckable(true);
    playButton->setToolTip(QStringLiteral("Play or stop (Space)"));
    auto* forward = TimeButton(QStringLiteral("stepForward"), QStyle::SP_MediaSeekForward,
                               QStringLiteral("One frame on (Right)"));
    auto* toEnd = TimeButton(QStringLiteral("toEnd"), QStyle::SP_MediaSkipForward,
                             QStringLiteral("To the range's end (End)"));
    loopButton = TimeButton(QStringLiteral("loop"), QStyle::SP_BrowserReload,
                            QStringLiteral("Loop: play on from the start after the end"));
    loopButton->setCheckable(true);
    loopButton->setChecked(true);
    timeSlider = new TimeSlider;
    timeSlider->setObjectName(QStringLiteral("timeSlider"));
    timeSlider->setFocusPolicy(Qt::ClickFocus);
    currentFrame = FrameField(QStringLiteral("currentFrame"), QStringLiteral("The current frame"));
    rangeStart = FrameField(QStringLiteral("rangeStart"), QStringLiteral("The range's first frame"));
    rangeEnd = FrameField(QStringLiteral("rangeEnd"), QStringLiteral("The range's last frame"));
    for (QWidget* w : std::initializer_list<QWidget*>{toStart, back, playButton, forward, toEnd, loopButton})
        layout->addWidget(w);
    layout->addWidget(timeSlider, 1);
    layout->addWidget(currentFrame);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("Range")));
    layout->addWidget(rangeStart);
    layout->addWidget(new QLabel(QStringLiteral("to")));
    layout->addWidget(rangeEnd);
    // SyncTimeBar moves the slider with its signals blocked, so this does not run as an echo of
    // the host's own time.
    connect(timeSlider, &QSlider::valueChanged, this,
            [](int frame) { GetCOREInterface()->SetTime(frame * GetTicksPerFrame()); });
    // Connected to toggled rather than clicked, because SetPlaying also flips the button from code
    // and relies on the signal coming back.
    connect(playButton, &QPushButton::toggled, this, &MainWindow::SetPlaying);
    connect(toStart, &QToolButton::clicked, this, &MainWindow::JumpToStart);
    connect(toEnd, &QToolButton::clicked, this, &MainWindow::JumpToEnd);
    connect(back, &QToolButton::clicked, this, [this] { StepFrame(-1); });
    connect(forward, &QToolButton::clicked, this, [this] { StepFrame(1); });
    connect(currentFrame, qOverload<int>(&QSpinBox::valueChanged), this, &MainWindow::SetFrame);
    // Each range field passes the other's present value along, so SetRange sees both ends and can
    // tell which one was edited.
    connect(rangeStart, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int start) { SetRange(start, rangeEnd->value()); });
    connect(rangeEnd, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int end) { SetRange(rangeStart->value(), end); });
    return bar;
}

void MainWindow::SyncTimeBar() {
    Interface* ip = GetCOREInterface();
    const int start = FrameOf(ip->GetAnimRangeStart()), end = FrameOf(ip->GetAnimRangeEnd());
    const int frame = FrameOf(ip->GetTime());
    // An unblocked setValue would send the value back to the host as if the user had typed it. A
    // field that already holds the value is left alone, so a number still being typed is not
    // overwritten.
    const auto show = [](QSpinBox* field, int value) {
        if (field->value() == value) return;
        const QSignalBlocker block(field);
        field->setValue(value);
    };
    show(rangeStart, start);
    show(rangeEnd, end);
    show(currentFrame, frame);
    const QSignalBlocker block(timeSlider);
    // The range is set before the value, since a slider clamps its value to the range in force.
    // Going from 0-100 to 0-200 at frame 150, the other order would stop at 100.
    if (timeSlider->minimum() != start || timeSlider->maximum() != end)
        timeSlider->setRange(start, end);
    if (timeSlider->value() != frame) timeSlider->setValue(frame);
}

// Keeps the end at least one frame after the start. With 0 to 100 in force, a start of 120 gives
// 120 to 121, while an end of -5 gives -6 to -5.
void MainWindow::SetRange(int start, int end) {
    if (end <= start) {
        // The end that was not edited gives way.
        if (start != FrameOf(GetCOREInterface()->GetAnimRangeStart()))
            end = start + 1;
        else
            start = end - 1;
    }
    GetCOREInterface()->SetAnimRange(start * GetTicksPerFrame(), end * GetTicksPerFrame());
    SyncTimeBar();
    timeSlider->update();
}

// Playback is stopped first, as its next step would move the time away again. The result is
// clamped to the range, so a step forward from the last frame stays there.
void MainWindow::StepFrame(int step) {
    SetPlaying(false);
    SetFrame(std::clamp(FrameOf(GetCOREInterface()->GetTime()) + step, timeSlider->minimum(),
                        timeSlider->maximum()));
}

void MainWindow::JumpToStart() {
    SetPlaying(false);
    SetFrame(timeSlider->minimum());
}

void MainWindow::JumpToEnd() {
    SetPlaying(false);
    SetFrame(timeSlider->maximum());
}

void MainWindow::SceneChanged() {
    SyncTimeBar();
    // The scene is evaluated at once, as the host's redraw does: imports run outside a paint,
    // and what a script asks after setting the time is of that time. Within a script only a new
    // time is: its other redraws come while it asks an object about other times ("at time").
    const TimeValue t = GetCOREInterface()->GetTime();
    // A redraw asked for while a script runs counts as a change to the scene, one that the undo
    // stack's version does not show.
    if (ScriptRunning()) changedOutsideUndo = true;
    if (t != evaluatedTime || !ScriptRunning()) {
        evaluatedTime = t;
        viewport->EvaluateScene();
    }
    viewport->update();
    UpdateTitle();
}

// The button's checked state and the playback go together. A call that differs from the button
// only flips it, and the toggled signal then calls this again to do the work, so it is done once
// whether a click, a key or code started it.
void MainWindow::SetPlaying(bool on) {
    if (playButton->isChecked() != on) {
        playButton->setChecked(on);  // toggles back into here
        return;
    }
    playButton->setText(on ? QStringLiteral("Stop") : QStringLiteral("Play"));
    fps.reset();
    if (!on) {
        playTimer.stop();
        UpdateStatus();  // the rate goes with the playback
        return;
    }
    playStart = FrameOf(GetCOREInterface()->GetTime());
    // Played from the end without looping: from the start.
    if (!loopButton->isChecked() && playStart >= timeSlider->maximum()) playStart = timeSlider->minimum();
    playClock.start();
    fpsClock.start();
    paints = 0;
    // At 30 frames a second this is 1000 / 60 = 16 ms. The lower bound of 1 matters at very high
    // rates, where an interval of 0 would fire at every pass of the event loop.
    playTimer.start(std::max(1, 1000 / (GetFrameRate() * kPlaySamplesPerFrame)));
}

void MainWindow::PlayStep() {
    // The frame due now at the scene's rate: after a slow frame, those it overran are skipped.
    const int start = timeSlider->minimum(), end = timeSlider->maximum(), length = end - start + 1;
    // The frame comes from the clock, not from counting timer ticks. Take a range of 0 to 99,
    // started at frame 90, at 30 frames a second: after 500 ms, 15 frames have elapsed and the
    // offset is 105. With looping on that shows frame 5; without it, playback stops at 99.
    const qint64 elapsed = playClock.elapsed() * GetFrameRate() / 1000;
    // A start before the range counts as its first frame, which keeps the offset from going
    // negative.
    const qint64 offset = std::max(0, playStart - start) + elapsed;
    if (!loopButton->isChecked() && offset >= length - 1) {
        SetFrame(end);
        SetPlaying(false);
        return;
    }
    const int frame = start + static_cast<int>(offset % length);
    // The timer fires more often than frames change, so many steps find their frame already shown
    // and set nothing.
    if (frame != timeSlider->value()) SetFrame(frame);
}

void MainWindow::Painted() {
    SyncTimeBar();  // the time may have moved without a redraw request
    if (Playing()) {
        ++paints;
        if (fpsClock.elapsed() >= kFpsWindowMs) {
            // Divided by the time really measured, not by the nominal window: 15 paints in 510 ms
            // give 29.4.
            fps = paints * 1000.0 / static_cast<double>(fpsClock.elapsed());
            paints = 0;
            fpsClock.restart();
        }
    }
    UpdateStatus();
}

void MainWindow::UpdateStatus() {
    // With nothing edited, the status tells of the first node that has an object. In an empty
    // scene it stays null and no file is shown.
    INode* shown = edited;
    if (!shown)
        for (INode* node : GetCOREInterface()->GetScene().AllNodes())
            if (node->GetObjectRef() && !shown) shown = node;
    const std::optional<std::wstring> file =
        shown ? CurrentFileOf(shown, GetCOREInterface()->GetTime()) : std::nullopt;
    const TimeValue t = GetCOREInterface()->GetTime();
    // A cancelled import and a reload share one place in the status panel, and the cancel takes
    // precedence.
    const std::wstring cancel = ShownImportCancel(shown, t);
    statusPanel->SetStatus(
        fps, file ? QString::fromStdWString(platform::PathForDisplay(*file)) : QString(),
        QString::fromStdWString(ShownImportFailure(shown, t)),
        QString::fromStdWString(cancel.empty() ? ShownReload(shown, t) : cancel));
}

QWidget* MainWindow::BuildCommandPanel() {
    commandPanel = new QTabWidget;
    commandPanel->setMinimumWidth(280);

    auto* create = new QWidget;
    auto* createLayout = new QVBoxLayout(create);
    auto* category = new QGroupBox(QStringLiteral("Rookmere"));
    auto* categoryLayout = new QVBoxLayout(category);
    auto* korvane = new QPushButton(QStringLiteral("Korvane"));
    korvane->setCheckable(true);
    categoryLayout->addWidget(korvane);
    createLayout->addWidget(category);
    createLayout->addStretch(1);
    // Pressing the button arms the viewport for one creation. Releasing it without a click in the
    // viewport disarms it.
    connect(korvane, &QPushButton::toggled, this, [this, korvane](bool on) {
        if (!on) {
            viewport->ArmCreation(nullptr);
            return;
        }
        viewport->ArmCreation([this, korvane](const IPoint2& at) {
            korvane->setChecked(false);
            Select(Create(&at));
        });
    });

    modifyPage = new QWidget;
    auto* modifyLayout = new QVBoxLayout(modifyPage);
    modifyLayout->setContentsMargins(0, 0, 0, 0);
#ifdef KORVANE_STUDIO_ROLLUPS
    auto* rollups = new MaxSDK::RollupPanel;
    modifyLayout->addWidget(rollups, 1);
    // Registered with the host as the place for the objects' rollups, until the destructor takes
    // it off.
    SetEditPanel(rollups);
#else
    modifyLayout->addStretch(1);
#endif

    commandPanel->addTab(create, QStringLiteral("Create"));
    commandPanel->addTab(modifyPage, QStringLiteral("Modify"));
    return commandPanel;
}

QWidget* MainWindow::BuildListener() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 2, 4, 2);
    listenerOutput = new QPlainTextEdit;
    listenerOutput->setObjectName(QStringLiteral("listener"));
    listenerOutput->setReadOnly(true);
    listenerOutput->setFont(QFont(QStringLiteral("Monospace"), 9));
    listenerInput = new ListenerInput;
    layout->addWidget(listenerOutput, 1);
    layout->addWidget(listenerInput);
    connect(listenerInput, &ListenerInput::LineEntered, this, &MainWindow::RunListenerLine);
#ifndef KORVANE_STUDIO_SCRIPT
    // Without the interpreter a line would go nowhere, so none can be entered. The output above
    // stays in use for what the host writes.
    listenerInput->setEnabled(false);
#endif
    return pane;
}

void MainWindow::RunListenerLine(const QString& line) {
#ifdef KORVANE_STUDIO_SCRIPT
    // Made at the first line and kept for the later ones, so what the listener holds between lines
    // carries over.
    static mxs::Listener listener(mxs::GetInterpreter());
    EchoListenerInput(line.toStdWString());
    {
        // The block ends the interrupt's life before SceneChanged evaluates the scene.
        const ScriptInterrupt escape;
        listener.Feed(line.toStdWString());
    }
    SceneChanged();
#else
    (void)line;
#endif
}

// True only when the script was read and ran without an error. An unreadable file gives false with
// a message on stderr, and a build without the interpreter gives false even for a readable one.
// The file is taken as UTF-8, and the listener's output goes to stdout for the length of the run.
bool MainWindow::RunScriptFile(const QString& path) {
    // Only a regular file is read: a FIFO would block the run for ever.
    int error = 0;
    const auto bytes = platform::ReadRegularFile(QFile::encodeName(path).toStdString(), SIZE_MAX, &error);
    if (!bytes) {
        std::fprintf(stderr, "korvane-studio: cannot read %s: %s\n", qPrintable(path),
                     platform::RegularFileErrorText(error).c_str());
        return false;
    }
#ifdef KORVANE_STUDIO_SCRIPT
    const std::wstring text = QString::fromUtf8(bytes->data(), int(bytes->size())).toStdWString();
    SetListenerToStdout(true);
    bool ok = false;
    {
        const ScriptInterrupt escape;
        ok = mxs::GetInterpreter().Run(text).ok;
    }
    mxs::EndScriptProgress();
    SetListenerToStdout(false);
    SceneChanged();
    return ok;
#else
    return false;
#endif
}

// Records the creation for undo but leaves the selection alone, which is up to the caller. Null
// when the class is not registered.
INode* MainWindow::Create(const IPoint2* at) {
    ClassDesc2* cd = FindKorvaneClass();
    if (!cd) return nullptr;
    // Without a point, no click source is set. The source is removed right after the creation, so
    // a later one cannot pick up this click.
    if (at) SetCreationClickSource(std::make_unique<ViewportClick>(&viewport->View(), *at));
    INode* node = StartObjectCreation(cd);
    SetCreationClickSource(nullptr);
    undo.RecordCreation(node);
    UpdateTitle();
    viewport->update();
    return node;
}

INode* MainWindow::CreateLinkedObject(const QString& path, const IPoint2* at) {
    // Found out before the creation, as the new node itself would otherwise count.
    bool first = true;
    for (INode* n : GetCOREInterface()->GetScene().AllNodes())
        if (n->GetObjectRef()) first = false;
    INode* node = Create(at);
    if (!node) return nullptr;
    Object* obj = node->GetObjectRef();
    IParamBlock2* block = obj ? obj->GetParamBlockByID(0) : nullptr;
    // The parameter is found by its name. An object without it is still created and selected, just
    // not linked to the file.
    const ParamDef* filename = block ? block->GetDesc()->FindParamByName(L"filename") : nullptr;
    if (filename)
        block->SetValue(filename->id, GetCOREInterface()->GetTime(), path.toStdWString().c_str());
    // Selected after the file name is set, so the rollups open on an object that already has its
    // file.
    Select(node);
    // The first mesh in the scene is framed; later ones join the view as it is.
    if (first) viewport->ZoomExtents();
    // Has to follow the setting of the file name, which the number of sequence files depends on.
    FitRangeTo(node, first);
    return node;
}

void MainWindow::FitRangeTo(INode* node, bool first) {
    // A new link plays one file a frame from frame 0 (the playback settings' defaults).
    const std::optional<int> files = SequenceFileCountOf(node);
    // An object that publishes no count, or a single file, leaves the range as it is.
    if (!files || *files < 2) return;
    int start = 0, end = *files - 1;
    // For later objects the range only grows. With 0 to 100 in force, a sequence of 150 files
    // gives 0 to 149, and one of 50 files changes nothing.
    if (!first) {
        start = std::min(start, timeSlider->minimum());
        end = std::max(end, timeSlider->maximum());
    }
    SetRange(start, end);
}

void MainWindow::SetFrame(int frame) {
    GetCOREInterface()->SetTime(frame * GetTicksPerFrame());
    // Brings the bar up to date at once instead of waiting for the next paint.
    SyncTimeBar();
}

// Null clears the selection and closes the rollups. The old node is still used here to end its
// editing, so code that removes nodes calls this with null first, as OpenScene, NewScene and
// DeleteSelection do. Selecting the node already edited only refreshes the selection flags and
// leaves its rollups open.
void MainWindow::Select(INode* node) {
    for (INode* n : GetCOREInterface()->GetScene().AllNodes()) n->SetSelected(n == node);
#ifdef KORVANE_STUDIO_SCRIPT
    mxs::SetCurrentNode(node);
#endif
    if (node != edited) {
        Interface* ip = GetCOREInterface();
        // The object opens its own rollups, so it can keep them up to date while it is edited.
        if (edited) edited->GetObjectRef()->EndEditParams(ip, 0, nullptr);
        edited = node;
        if (edited) {
            ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
            edited->GetObjectRef()->BeginEditParams(ip, 0, nullptr);
            commandPanel->setCurrentWidget(modifyPage);
        }
    }
    viewport->update();
}

bool IsSceneFile(const QString& path) {
    // Only a regular file is opened: a FIFO would block the start for ever.
    const auto head = platform::ReadRegularFile(QFile::encodeName(path).toStdString(), sizeof kSceneFileMagic);
    // Built with an explicit length, so the comparison covers every byte of the magic and does not
    // stop at a zero. A shorter file cannot match.
    return head && *head == std::string(kSceneFileMagic, sizeof kSceneFileMagic);
}

// Does not ask about unsaved changes; the menu does that beforehand. The selection and the undo
// stack are cleared before loading, because both refer to nodes of the scene being replaced.
bool MainWindow::OpenScene(const QString& path) {
    Select(nullptr);
    undo.Clear();
    std::wstring report;
    const bool loaded = LoadSceneFile(path.toStdWString(), &report);
    // Written whether or not the load succeeded, since a scene that loads can still have something
    // to report.
    if (!report.empty())
        GetHostServices().Listener().Write(platform::PathForDisplay(path.toStdWString()) + L": " +
                                           report + L"\n");
    // After a failed load the window is untitled, so the title does not name a scene that is not
    // there.
    SceneSetAside(loaded ? path : QString());
    SyncTimeBar();
    viewport->ZoomExtents();
    return loaded;
}

void MainWindow::NewScene() {
    if (!MaySetSceneAside()) return;
    Select(nullptr);
    undo.Clear();
    ResetScene();
    SceneSetAside(QString());
    SceneChanged();
}

// Asks for a path at each save. A cancelled dialog and a failed write both return false, and in
// both cases the scene keeps its path and its modified mark.
bool MainWindow::SaveScene() {
    const QString path = ChooseFile(true, QStringLiteral("Save Scene"),
                                    QStringLiteral("Korvane Scenes (*.kvs);;All Files (*)"));
    if (path.isEmpty()) return false;
    std::wstring error;
    if (!SaveSceneFile(path.toStdWString(), &error)) {
        QMessageBox::warning(this, QStringLiteral("Save Scene"), QString::fromStdWString(error));
        return false;
    }
    scenePath = path;
    savedVersion = undo.Version();
    changedOutsideUndo = false;
    UpdateTitle();
    return true;
}

// Takes the present state as the unmodified one under the given path, where an empty path means an
// untitled scene. Callers clear the undo stack first, so the version kept here is that of the
// emptied stack.
void MainWindow::SceneSetAside(const QString& path) {
    scenePath = path;
    savedVersion = undo.Version();
    changedOutsideUndo = false;
    UpdateTitle();
}

// A step that brings the stack back to the saved version removes the mark. The flag has no way
// back and stays set until the scene is saved, replaced or reset.
bool MainWindow::SceneModified() const { return changedOutsideUndo || undo.Version() != savedVersion; }

// True means the caller may drop the scene: nothing was changed, the user discards the changes, or
// they were saved. A save that is cancelled or fails counts as a no, so closing or opening stops
// there and the changes are kept.
bool MainWindow::MaySetSceneAside() {
    if (!SceneModified()) return true;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("Korvane Studio"), QStringLiteral("Save changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel) return false;
    return answer == QMessageBox::Discard || SaveScene();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (MaySetSceneAside())
        event->accept();
    else
        event->ignore();
}

void MainWindow::UpdateTitle() {
    const QString name =
        scenePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(scenePath).fileName();
    // Qt replaces the [*] with an asterisk while the window is marked as modified, and with
    // nothing otherwise.
    const QString title = name + QStringLiteral("[*] - Korvane Studio");
    if (windowTitle() != title) setWindowTitle(title);
    setWindowModified(SceneModified());
}

void MainWindow::DeleteSelection() {
    // Gathered before Select(nullptr), which clears the very flags that are read here.
    std::vector<INode*> selected;
    for (INode* node : GetCOREInterface()->GetScene().AllNodes())
        if (node->Selected()) selected.push_back(node);
    if (selected.empty()) return;
    Select(nullptr);
    undo.Delete(selected);
    SceneChanged();
}

void MainWindow::FrameSelection() {
    std::vector<INode*> selected;
    for (INode* node : GetCOREInterface()->GetScene().AllNodes())
        if (node->Selected()) selected.push_back(node);
    viewport->ZoomExtents(selected);
}

void MainWindow::FrameAll() { viewport->ZoomExtents(); }

// Returns an empty string when the user cancels, and then the remembered folder stays the same
// too.
QString MainWindow::ChooseFile(bool save, const QString& title, const QString& filter) {
    // From the folder of the last file chosen, else of the scene, else the home folder: the
    // folder the program was started in is seldom where the user's files are.
    QString folder = lastFolder;
    if (folder.isEmpty() && !scenePath.isEmpty()) folder = QFileInfo(scenePath).absolutePath();
    if (folder.isEmpty()) folder = QDir::homePath();
    QFileDialog dialog(this, title, folder, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets this one: "room" is saved as "room.kvs".
    if (save) dialog.setDefaultSuffix(QStringLiteral("kvs"));
    dialog.resize(960, 560);  // wide enough for the name, size, type and date columns
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = dialog.selectedFiles().front();
    lastFolder = QFileInfo(path).absolutePath();
    return path;
}
