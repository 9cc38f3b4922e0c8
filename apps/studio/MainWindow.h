#pragma once
// The studio's main window: the viewport with the time slider, the command panel (Create and
// Modify), the listener and the status panel. Main thread only.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <optional>

#include "apps/studio/UndoStack.h"
#include "host/IPoint2.h"
#include "host/Time.h"

class ClassDesc2;
class INode;
class ListenerInput;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TimeSlider;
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
    // One frame on or back within the time range (no further than its ends); to its start / end.
    void StepFrame(int step);
    void JumpToStart();
    void JumpToEnd();
    // The scene's time range, in frames (start before end: the other end moves when they meet).
    void SetRange(int start, int end);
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

    // Deletes the selected objects (an undoable step).
    void DeleteSelection();
    // Frames the selected objects (all when none is selected) / all of them.
    void FrameSelection();
    void FrameAll();
    // Whether the scene differs from the one last saved or opened.
    bool SceneModified() const;
    // Asks whether to save a modified scene first: false when the user cancels (or the save
    // failed), true to go on.
    bool MaySetSceneAside();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildShortcuts();
    QWidget* BuildCommandPanel();
    QWidget* BuildTimeBar();
    QWidget* BuildListener();
    INode* Create(const IPoint2* at);
    void NewScene();
    bool SaveScene();
    // The time range fits the frames node's sequence plays (with the other objects' when more).
    void FitRangeTo(INode* node, bool first);
    void SyncTimeBar();
    void PlayStep();
    void Painted();
    void UpdateStatus();
    // The window title: the scene's name, marked while modified.
    void UpdateTitle();
    // The scene was replaced or saved: nothing to undo, nothing modified.
    void SceneSetAside(const QString& path);
    QString ChooseFile(bool save, const QString& title, const QString& filter);

    Viewport* viewport = nullptr;
    TimeSlider* timeSlider = nullptr;
    QSpinBox* currentFrame = nullptr;
    QSpinBox* rangeStart = nullptr;
    QSpinBox* rangeEnd = nullptr;
    QPushButton* playButton = nullptr;
    QToolButton* loopButton = nullptr;  // checked: playback starts over after the end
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
    UndoStack undo;
    unsigned long long savedVersion = 0;
    // Since the last save: a script changed the scene, or the edited object its parameters
    // (neither keeps an undo step).
    bool changedOutsideUndo = false;
    bool steppingUndo = false;
    QString scenePath;           // empty: not saved yet
    QString lastFolder;          // of the last file chosen in a dialog
};

// Whether path starts as the host's scene files do.
bool IsSceneFile(const QString& path);
// The Korvane class as the plug-ins registered it, or none.
ClassDesc2* FindKorvaneClass();
