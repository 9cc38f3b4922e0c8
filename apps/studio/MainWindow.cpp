#include "apps/studio/MainWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "apps/studio/StatusPanel.h"
#include "apps/studio/Viewport.h"
#include "host/ClassDirectory.h"
#include "host/EditPanel.h"
#include "host/Interface.h"
#include "host/ObjectCreation.h"
#include "host/ParamBlock2.h"
#include "host/SceneFile.h"
#include "host/Services.h"
#ifdef KORVANE_STUDIO_ROLLUPS
#include "host/qt/RollupPanel.h"
#endif
#ifdef KORVANE_STUDIO_SCRIPT
#include "host/script/Listener.h"
#include "host/script/ScriptEngine.h"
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
    connect(viewport, &Viewport::FilesDropped, this,
            [this](const QStringList& paths, const IPoint2& at) {
                for (const QString& path : paths) CreateLinkedObject(path, &at);
            });
    connect(&playTimer, &QTimer::timeout, this, [this] {
        const int next = timeSlider->value() + 1;
        SetFrame(next > timeSlider->maximum() ? timeSlider->minimum() : next);
    });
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
    auto* play = new QPushButton(QStringLiteral("Play"));
    play->setCheckable(true);
    timeSlider = new QSlider(Qt::Horizontal);
    const int tpf = GetTicksPerFrame();
    timeSlider->setRange(GetCOREInterface()->GetAnimRangeStart() / tpf,
                         GetCOREInterface()->GetAnimRangeEnd() / tpf);
    frameLabel = new QLabel;
    frameLabel->setMinimumWidth(90);
    layout->addWidget(play);
    layout->addWidget(timeSlider, 1);
    layout->addWidget(frameLabel);
    connect(timeSlider, &QSlider::valueChanged, this, [this](int frame) {
        frameLabel->setText(QStringLiteral("%1 / %2").arg(frame).arg(timeSlider->maximum()));
        GetCOREInterface()->SetTime(frame * GetTicksPerFrame());
    });
    connect(play, &QPushButton::toggled, this, [this, play](bool on) {
        play->setText(on ? QStringLiteral("Stop") : QStringLiteral("Play"));
        if (on)
            playTimer.start(1000 / GetFrameRate());
        else
            playTimer.stop();
    });
    frameLabel->setText(QStringLiteral("0 / %1").arg(timeSlider->maximum()));
    return bar;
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
    listenerInput = new QLineEdit;
    listenerInput->setPlaceholderText(QStringLiteral("script"));
    layout->addWidget(listenerOutput, 1);
    layout->addWidget(listenerInput);
    connect(listenerInput, &QLineEdit::returnPressed, this, &MainWindow::RunListenerLine);
#ifndef KORVANE_STUDIO_SCRIPT
    listenerInput->setEnabled(false);
#endif
    return pane;
}

void MainWindow::RunListenerLine() {
#ifdef KORVANE_STUDIO_SCRIPT
    static mxs::Listener listener(mxs::GetInterpreter());
    const QString line = listenerInput->text();
    listenerInput->clear();
    listenerOutput->appendPlainText(line);
    listener.Feed(line.toStdWString());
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
    INode* node = Create(at);
    if (!node) return nullptr;
    Object* obj = node->GetObjectRef();
    IParamBlock2* block = obj ? obj->GetParamBlockByID(0) : nullptr;
    const ParamDef* filename = block ? block->GetDesc()->FindParamByName(L"filename") : nullptr;
    if (filename)
        block->SetValue(filename->id, GetCOREInterface()->GetTime(), path.toStdWString().c_str());
    Select(node);
    viewport->ZoomExtents();
    return node;
}

void MainWindow::SetFrame(int frame) {
    timeSlider->setValue(frame);
}

void MainWindow::Select(INode* node) {
    for (INode* n : GetCOREInterface()->GetScene().AllNodes()) n->SetSelected(n == node);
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
        GetHostServices().Listener().Write(path.toStdWString() + L": " + report + L"\n");
    Interface* ip = GetCOREInterface();
    const int tpf = GetTicksPerFrame();
    timeSlider->setRange(ip->GetAnimRangeStart() / tpf, ip->GetAnimRangeEnd() / tpf);
    timeSlider->setValue(ip->GetTime() / tpf);
    viewport->ZoomExtents();
    return loaded;
}

void MainWindow::NewScene() {
    Select(nullptr);
    ResetScene();
    SetFrame(0);
    viewport->update();
}
