#pragma once
// The studio's main window: the viewport with the time slider, the command panel (Create and
// Modify), the listener and the status panel. Main thread only.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <optional>

#include "host/IPoint2.h"
#include "host/Time.h"

class ClassDesc2;
class INode;
class ListenerInput;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QVBoxLayout;
class StatusPanel;
class Viewport;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    Viewport* GetViewport() const { return viewport; }
    QPlainTextEdit* ListenerPane() const { return listenerOutput; }
    StatusPanel* GetStatusPanel() const { return statusPanel; }

    // A new Korvane object linked to path, placed at the viewport point (the origin without one).
    INode* CreateLinkedObject(const QString& path, const IPoint2* at = nullptr);
    // Replaces the scene by the scene file's; false when it could not be read.
    bool OpenScene(const QString& path);
    // Moves the time slider to frame.
    void SetFrame(int frame);
    // Selects node (none: nothing), whose rollups the Modify panel shows and which the scripts'
    // $ and selection name.
    void Select(INode* node);
    // The scene changed (a redraw request): the time bar follows the scene's time and range.
    void SceneChanged();
    // Runs a script file, with its output also on stdout; false when it failed or was stopped.
    bool RunScriptFile(const QString& path);
    // Runs one line typed into the listener.
    void RunListenerLine(const QString& line);
    void SetPlaying(bool on);
    bool Playing() const { return playTimer.isActive(); }

private:
    void BuildMenus();
    QWidget* BuildCommandPanel();
    QWidget* BuildTimeBar();
    QWidget* BuildListener();
    INode* Create(const IPoint2* at);
    void NewScene();
    void SyncTimeBar();
    void PlayStep();
    void Painted();

    Viewport* viewport = nullptr;
    QSlider* timeSlider = nullptr;
    QLabel* frameLabel = nullptr;
    QPushButton* playButton = nullptr;
    QTimer playTimer;
    QElapsedTimer playClock;  // since playback started at playStart
    int playStart = 0;
    QElapsedTimer fpsClock;  // since paints were last counted
    int paints = 0;
    std::optional<double> fps;
    TimeValue evaluatedTime = 0;  // the last time SceneChanged evaluated
    QTabWidget* commandPanel = nullptr;
    QWidget* modifyPage = nullptr;
    QPlainTextEdit* listenerOutput = nullptr;
    ListenerInput* listenerInput = nullptr;
    StatusPanel* statusPanel = nullptr;
    INode* edited = nullptr;
};

// Whether path starts as the host's scene files do.
bool IsSceneFile(const QString& path);
// The Korvane class as the plug-ins registered it, or none.
ClassDesc2* FindKorvaneClass();
