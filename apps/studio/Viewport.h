#pragma once
// The studio's viewport: a perspective camera orbiting a target (right drag orbits, middle drag
// pans, the wheel zooms), a grid in the XY plane, every node's object drawn
// through its Display with the view's graphics window, picking by HitTest, creation clicks and
// dropped mesh files. A paint that comes while an object is evaluated, or while a script runs
// (which asks objects about other times than the shown one), keeps the last picture: the scene
// is drawn again once that is over.
#include <QOpenGLFunctions_2_1>
#include <QOpenGLWidget>
#include <functional>
#include <vector>

#include "apps/studio/GLGraphicsWindow.h"
#include "host/ViewExp.h"

class INode;

class Viewport : public QOpenGLWidget, protected QOpenGLFunctions_2_1 {
    Q_OBJECT
public:
    explicit Viewport(QWidget* parent = nullptr);
    ~Viewport() override;

    ViewExp& View() { return view; }
    // The next left click creates through this instead of picking (once).
    void ArmCreation(std::function<void(const IPoint2&)> create) { creation = std::move(create); }
    bool CreationArmed() const { return static_cast<bool>(creation); }
    // Frames the meshes of the given nodes' objects, of all the scene's when none is given (their
    // icons where none has a mesh), so that they fit both the width and the height of the view.
    void ZoomExtents(const std::vector<INode*>& only = {});
    GLGraphicsWindow& GW() { return gw; }
    // Brings every object up to the current time, as the next frame will show it; nothing when
    // an evaluation is under way (an import's progress lets events through in the middle of one).
    void EvaluateScene();

Q_SIGNALS:
    void NodeClicked(INode* node);  // none: the click hit nothing
    void FilesDropped(const QStringList& paths, const IPoint2& at);
    void Painted();  // a frame was drawn

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void UpdateCamera();
    void DrawGrid();
    INode* Pick(const IPoint2& p);

    GLGraphicsWindow gw;
    QWidget* overlay = nullptr;  // the markers and texts of gw
    ViewExp view;
    std::function<void(const IPoint2&)> creation;
    Point3 target;
    float distance = 160.0f;
    float yaw = -0.9f, pitch = 0.55f;
    QPoint lastMouse;
    bool glReady = false;
    bool evaluating = false;
};
