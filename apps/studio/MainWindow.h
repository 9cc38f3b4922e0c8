#pragma once
// The studio's main window: the viewport with the time slider, the command panel (Create and
// Modify), the listener and the status panel. Main thread only.
#include <QMainWindow>
#include <QTimer>

#include "host/IPoint2.h"

class ClassDesc2;
class INode;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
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
    void Select(INode* node);

private:
    void BuildMenus();
    QWidget* BuildCommandPanel();
    QWidget* BuildTimeBar();
    QWidget* BuildListener();
    INode* Create(const IPoint2* at);
    void RunListenerLine();
    void NewScene();

    Viewport* viewport = nullptr;
    QSlider* timeSlider = nullptr;
    QLabel* frameLabel = nullptr;
    QTimer playTimer;
    QTabWidget* commandPanel = nullptr;
    QWidget* modifyPage = nullptr;
    QPlainTextEdit* listenerOutput = nullptr;
    QLineEdit* listenerInput = nullptr;
    StatusPanel* statusPanel = nullptr;
    INode* edited = nullptr;
};

// Whether path starts as the host's scene files do.
bool IsSceneFile(const QString& path);
// The Korvane class as the plug-ins registered it, or none.
ClassDesc2* FindKorvaneClass();
