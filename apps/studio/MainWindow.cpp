#include "apps/studio/MainWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "apps/studio/CurrentFile.h"
#include "apps/studio/ListenerInput.h"
#include "apps/studio/ScriptInterrupt.h"
#include "apps/studio/ShownImportFailure.h"
#include "apps/studio/StatusPanel.h"
#include "apps/studio/StudioServices.h"
#include "apps/studio/Viewport.h"
#include "host/ClassDirectory.h"
#include "host/EditPanel.h"
#include "host/Interface.h"
#include "host/ObjectCreation.h"
#include "host/ParamBlock2.h"
#include "host/SceneFile.h"
#include "host/Services.h"
#include "platform/Path.h"
#ifdef KORVANE_STUDIO_ROLLUPS
#include "host/qt/RollupPanel.h"
#endif
#ifdef KORVANE_STUDIO_SCRIPT
#include "host/script/Interpreter.h"
#include "host/script/Listener.h"
#include "host/script/scene/ScriptEngine.h"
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
    ViewExp* view;
    IPoint2 at;
    bool done = false;
};

// A click on the slider's track goes to the clicked frame (and a drag follows), instead of
// stepping a page towards it.
class ClickToFrameStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

int FrameOf(TimeValue t) {
    const int tpf = GetTicksPerFrame();
    return t >= 0 ? t / tpf : -((-t + tpf - 1) / tpf);
}

// Playback samples the clock this many times per frame, so a frame shows close to its time.
constexpr int kPlaySamplesPerFrame = 2;
// Paints are counted for this long before the frame rate is shown again.
constexpr int kFpsWindowMs = 500;

}  // namespace

ClassDesc2* FindKorvaneClass() {
    return dynamic_cast<ClassDesc2*>(
        GetClassDirectory().FindClass(GEOMOBJECT_CLASS_ID, Class_ID(0x6b5f2fd9, 0x2ef61c03)));
}

MainWindow::MainWindow() {
    setWindowTitle(QStringLiteral("Korvane Studio"));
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
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({960, 320});

    auto* vertical = new QSplitter(Qt::Vertical);
    vertical->addWidget(splitter);
    vertical->addWidget(BuildListener());
    vertical->setStretchFactor(0, 1);
    vertical->setSizes({640, 110});

    auto* central = new QWidget;
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(vertical, 1);
    statusPanel = new StatusPanel;
    centralLayout->addWidget(statusPanel);
    setCentralWidget(central);
    BuildMenus();

    connect(viewport, &Viewport::NodeClicked, this, &MainWindow::Select);
    connect(viewport, &Viewport::Painted, this, &MainWindow::Painted);
    connect(viewport, &Viewport::FilesDropped, this,
            [this](const QStringList& paths, const IPoint2& at) {
                for (const QString& path : paths) CreateLinkedObject(path, &at);
            });
    playTimer.setTimerType(Qt::PreciseTimer);
    connect(&playTimer, &QTimer::timeout, this, &MainWindow::PlayStep);
    SyncTimeBar();
}

MainWindow::~MainWindow() {
    Select(nullptr);
    SetEditPanel(nullptr);
}

void MainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New Scene"), this, &MainWindow::NewScene, QKeySequence::New);
    file->addAction(
        QStringLiteral("&Open Scene..."), this,
        [this] {
            const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Scene"));
            if (!path.isEmpty()) OpenScene(path);
        },
        QKeySequence::Open);
    file->addAction(
        QStringLiteral("&Save Scene..."), this,
        [this] {
            const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Scene"));
            std::wstring error;
            if (!path.isEmpty() && !SaveSceneFile(path.toStdWString(), &error))
                QMessageBox::warning(this, QStringLiteral("Save Scene"),
                                     QString::fromStdWString(error));
        },
        QKeySequence::Save);
    file->addAction(QStringLiteral("&Link Mesh File..."), this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Link Mesh File"));
        if (!path.isEmpty()) CreateLinkedObject(path);
    });
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close, QKeySequence::Quit);
}

QWidget* MainWindow::BuildTimeBar() {
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 6, 2);
    playButton = new QPushButton(QStringLiteral("Play"));
    playButton->setCheckable(true);
    timeSlider = new QSlider(Qt::Horizontal);
    timeSlider->setObjectName(QStringLiteral("timeSlider"));
    auto* style = new ClickToFrameStyle;
    style->setParent(timeSlider);
    timeSlider->setStyle(style);
    frameLabel = new QLabel;
    frameLabel->setObjectName(QStringLiteral("frameLabel"));
    frameLabel->setMinimumWidth(90);
    layout->addWidget(playButton);
    layout->addWidget(timeSlider, 1);
    layout->addWidget(frameLabel);
    connect(timeSlider, &QSlider::valueChanged, this,
            [](int frame) { GetCOREInterface()->SetTime(frame * GetTicksPerFrame()); });
    connect(playButton, &QPushButton::toggled, this, &MainWindow::SetPlaying);
    return bar;
}

void MainWindow::SyncTimeBar() {
    Interface* ip = GetCOREInterface();
    const int start = FrameOf(ip->GetAnimRangeStart()), end = FrameOf(ip->GetAnimRangeEnd());
    const int frame = FrameOf(ip->GetTime());
    const QSignalBlocker block(timeSlider);
    if (timeSlider->minimum() != start || timeSlider->maximum() != end)
        timeSlider->setRange(start, end);
    if (timeSlider->value() != frame) timeSlider->setValue(frame);
    const QString label = QStringLiteral("%1 / %2").arg(frame).arg(end);
    if (frameLabel->text() != label) frameLabel->setText(label);
}

void MainWindow::SceneChanged() {
    SyncTimeBar();
    // The scene is evaluated at once, as the host's redraw does: imports run outside a paint,
    // and what a script asks after setting the time is of that time. Within a script only a new
    // time is: its other redraws come while it asks an object about other times ("at time").
    const TimeValue t = GetCOREInterface()->GetTime();
    if (t != evaluatedTime || !ScriptRunning()) {
        evaluatedTime = t;
        viewport->EvaluateScene();
    }
    viewport->update();
}

void MainWindow::SetPlaying(bool on) {
    if (playButton->isChecked() != on) {
        playButton->setChecked(on);  // toggles back into here
        return;
    }
    playButton->setText(on ? QStringLiteral("Stop") : QStringLiteral("Play"));
    fps.reset();
    if (!on) {
        playTimer.stop();
        return;
    }
    playStart = FrameOf(GetCOREInterface()->GetTime());
    playClock.start();
    fpsClock.start();
    paints = 0;
    playTimer.start(std::max(1, 1000 / (GetFrameRate() * kPlaySamplesPerFrame)));
}

void MainWindow::PlayStep() {
    // The frame due now at the scene's rate: after a slow frame, those it overran are skipped.
    const int start = timeSlider->minimum(), length = timeSlider->maximum() - start + 1;
    const qint64 elapsed = playClock.elapsed() * GetFrameRate() / 1000;
    const qint64 offset = (std::max(0, playStart - start) + elapsed) % length;
    const int frame = start + static_cast<int>(offset);
    if (frame != timeSlider->value()) SetFrame(frame);
}

void MainWindow::Painted() {
    SyncTimeBar();  // the time may have moved without a redraw request
    if (Playing()) {
        ++paints;
        if (fpsClock.elapsed() >= kFpsWindowMs) {
            fps = paints * 1000.0 / static_cast<double>(fpsClock.elapsed());
            paints = 0;
            fpsClock.restart();
        }
    }
    INode* shown = edited;
    if (!shown)
        for (INode* node : GetCOREInterface()->GetScene().AllNodes())
            if (node->GetObjectRef() && !shown) shown = node;
    const std::optional<std::wstring> file =
        shown ? CurrentFileOf(shown, GetCOREInterface()->GetTime()) : std::nullopt;
    statusPanel->SetStatus(
        fps, file ? QString::fromStdWString(platform::PathForDisplay(*file)) : QString(),
        QString::fromStdWString(ShownImportFailure(shown, GetCOREInterface()->GetTime())),
        QString::fromStdWString(ShownReload(shown, GetCOREInterface()->GetTime())));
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
    listenerInput->setEnabled(false);
#endif
    return pane;
}

void MainWindow::RunListenerLine(const QString& line) {
#ifdef KORVANE_STUDIO_SCRIPT
    static mxs::Listener listener(mxs::GetInterpreter());
    EchoListenerInput(line.toStdWString());
    {
        const ScriptInterrupt escape;
        listener.Feed(line.toStdWString());
    }
    SceneChanged();
#else
    (void)line;
#endif
}

bool MainWindow::RunScriptFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "korvane-studio: cannot read %s\n", qPrintable(path));
        return false;
    }
#ifdef KORVANE_STUDIO_SCRIPT
    const std::wstring text = QString::fromUtf8(file.readAll()).toStdWString();
    SetListenerToStdout(true);
    bool ok = false;
    {
        const ScriptInterrupt escape;
        ok = mxs::GetInterpreter().Run(text).ok;
    }
    SetListenerToStdout(false);
    SceneChanged();
    return ok;
#else
    return false;
#endif
}

INode* MainWindow::Create(const IPoint2* at) {
    ClassDesc2* cd = FindKorvaneClass();
    if (!cd) return nullptr;
    if (at) SetCreationClickSource(std::make_unique<ViewportClick>(&viewport->View(), *at));
    INode* node = StartObjectCreation(cd);
    SetCreationClickSource(nullptr);
    viewport->update();
    return node;
}

INode* MainWindow::CreateLinkedObject(const QString& path, const IPoint2* at) {
    bool first = true;
    for (INode* n : GetCOREInterface()->GetScene().AllNodes())
        if (n->GetObjectRef()) first = false;
    INode* node = Create(at);
    if (!node) return nullptr;
    Object* obj = node->GetObjectRef();
    IParamBlock2* block = obj ? obj->GetParamBlockByID(0) : nullptr;
    const ParamDef* filename = block ? block->GetDesc()->FindParamByName(L"filename") : nullptr;
    if (filename)
        block->SetValue(filename->id, GetCOREInterface()->GetTime(), path.toStdWString().c_str());
    Select(node);
    // The first mesh in the scene is framed; later ones join the view as it is.
    if (first) viewport->ZoomExtents();
    return node;
}

void MainWindow::SetFrame(int frame) {
    GetCOREInterface()->SetTime(frame * GetTicksPerFrame());
    SyncTimeBar();
}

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
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           file.read(sizeof kSceneFileMagic) == QByteArray(kSceneFileMagic, sizeof kSceneFileMagic);
}

bool MainWindow::OpenScene(const QString& path) {
    Select(nullptr);
    std::wstring report;
    const bool loaded = LoadSceneFile(path.toStdWString(), &report);
    if (!report.empty())
        GetHostServices().Listener().Write(platform::PathForDisplay(path.toStdWString()) + L": " +
                                           report + L"\n");
    SyncTimeBar();
    viewport->ZoomExtents();
    return loaded;
}

void MainWindow::NewScene() {
    Select(nullptr);
    ResetScene();
    SceneChanged();
}
