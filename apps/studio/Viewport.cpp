/*
 * Shows the scene through an orbiting camera and turns mouse, wheel and drop events into camera
 * moves, picks, creation clicks and signals. The camera is kept as target, distance, yaw and
 * pitch; UpdateCamera turns these into the projection in view, which drawing, picking and panning
 * read. paintGL first evaluates the objects, then lets each draw through gw, and finally has the
 * overlay paint gw's markers on top. The evaluating flag is shared by paintGL and EvaluateScene,
 * so that events let through during an evaluation do not start another.
 */
#include "apps/studio/Viewport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "apps/studio/ScriptInterrupt.h"
#include "host/Interface.h"
#include "host/MeshDisplay.h"
#include "host/SimpleObject2.h"

namespace {

constexpr float kGridSpacing = 10.0f;
constexpr int kGridLines = 20;  // each side of the origin
constexpr float kNear = 0.5f, kFar = 100000.0f;

// Markers and texts over the OpenGL frame: a widget of its own, so that window grabs show them.
class Overlay : public QWidget {
public:
    Overlay(QWidget* parent, const GLGraphicsWindow& gw) : QWidget(parent), gw(gw) {
        // Clicks and drags pass through to the viewport, which the overlay covers completely.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        gw.PaintOverlay(painter);
    }

private:
    const GLGraphicsWindow& gw;
};

// Lists the visible nodes that have an object. Callers rely on this and use GetObjectRef without a
// null check.
std::vector<INode*> ObjectNodes() {
    std::vector<INode*> nodes;
    for (INode* node : GetCOREInterface()->GetScene().AllNodes())
        if (node->GetObjectRef() && !node->IsHidden()) nodes.push_back(node);
    return nodes;
}

}  // namespace

Viewport::Viewport(QWidget* parent) : QOpenGLWidget(parent) {
    setObjectName(QStringLiteral("viewport"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(320, 240);
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);  // a held-back paint keeps the last picture
    view.SetGW(&gw);
    overlay = new Overlay(this, gw);
    UpdateCamera();
}

Viewport::~Viewport() {
    // OpenGL resources can only be released with their context current, which is not a given in a
    // destructor.
    makeCurrent();
    gw.ReleaseGL();
    doneCurrent();
}

void Viewport::UpdateCamera() {
    // Starts from a copy, so that fields not set here, such as the field of view, are kept.
    ViewProjection p = view.Projection();
    // The unit vector from the target to the camera, with Z up. Yaw 0 and pitch 0 give (1, 0, 0):
    // the camera stands on the +X side, right is +Y and up is +Z.
    const Point3 back(std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw),
                      std::sin(pitch));
    // Needs back not to be parallel to Z, where the cross product vanishes; mouseMoveEvent keeps
    // the pitch within 1.55, just short of a right angle.
    const Point3 right = CrossProd(Point3(0, 0, 1), back).Normalize();
    const Point3 up = CrossProd(back, right);
    Matrix3 cameraToWorld;
    cameraToWorld.SetRow(0, right);
    cameraToWorld.SetRow(1, up);
    cameraToWorld.SetRow(2, back);
    cameraToWorld.SetTrans(target + back * distance);
    p.viewTM = cameraToWorld.Inverse();
    p.perspective = true;
    p.width = std::max(1, width());
    p.height = std::max(1, height());
    view.SetProjection(p);
}

void Viewport::ZoomExtents(const std::vector<INode*>& only) {
    Box3 meshes, whole;
    const TimeValue t = GetCOREInterface()->GetTime();
    for (INode* node : only.empty() ? ObjectNodes() : only) {
        Object* obj = node->GetObjectRef();
        if (!obj) continue;
        // Brings the object up to time t first, since the mesh bounds are read directly below.
        obj->ObjectValidity(t);
        if (auto* simple = dynamic_cast<SimpleObjectBase*>(obj);
            simple && simple->mesh.getNumVerts() > 0)
            meshes += TransformBox(simple->mesh.getBoundingBox(), node->GetObjectTM(t));
        Box3 world;
        obj->GetWorldBoundBox(t, node, &view, world);
        whole += world;
    }
    // Bounds of icons count only when no mesh was found, so a large icon does not push a small
    // mesh into the distance.
    const Box3 box = meshes.IsEmpty() ? whole : meshes;
    if (box.IsEmpty()) return;
    target = box.Center();
    // Half the box's diagonal, at least 1 so that a single point does not put the camera on the
    // target.
    const float radius = std::max(box.Width().Length() * 0.5f, 1.0f);
    // The bounding sphere fits the narrower of the two angles of view: a tall mesh in a wide
    // view fits its height.
    const ViewProjection& p = view.Projection();
    const float halfWidth = std::tan(p.fov * 0.5f);
    const float halfNarrow = halfWidth * std::min(1.0f, float(p.height) / float(std::max(1, p.width)));
    // The sine, not the tangent, because the view's edge must touch the sphere's side. For a 90
    // degree field at 800 by 400, halfWidth is 1 and halfNarrow 0.5; a radius of 10 gives 10 /
    // 0.447 = 22.4, and 23.5 with the 5 percent margin.
    distance = radius / std::sin(std::atan(halfNarrow)) * 1.05f;
    UpdateCamera();
    update();
}

void Viewport::EvaluateScene() {
    if (evaluating) return;
    evaluating = true;
    const TimeValue t = GetCOREInterface()->GetTime();
    for (INode* node : ObjectNodes()) node->GetObjectRef()->ObjectValidity(t);
    evaluating = false;
    update();  // a paint held back meanwhile
}

void Viewport::initializeGL() {
    // If the 2.1 functions cannot be resolved, glReady stays false and paintGL draws nothing.
    if (!initializeOpenGLFunctions()) return;
    gw.SetFunctions(this);
    glReady = true;
}

void Viewport::resizeGL(int w, int h) {
    // No layout manages the overlay, so it is resized by hand.
    overlay->setGeometry(0, 0, w, h);
    UpdateCamera();
}

void Viewport::DrawGrid() {
    float m[16];
    // The grid's points are world coordinates, so the view matrix alone is the model-view matrix.
    // paintGL must have set the projection before.
    ToGL(view.Projection().viewTM, m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m);
    const float extent = kGridSpacing * kGridLines;
    glBegin(GL_LINES);
    // Gives 41 lines each way, 10 units apart and reaching 200 from the origin; the two through
    // the origin are darker.
    for (int i = -kGridLines; i <= kGridLines; ++i) {
        const float shade = i == 0 ? 0.1f : 0.33f;
        glColor3f(shade, shade, shade);
        const float s = kGridSpacing * static_cast<float>(i);
        glVertex3f(s, -extent, 0);
        glVertex3f(s, extent, 0);
        glVertex3f(-extent, s, 0);
        glVertex3f(extent, s, 0);
    }
    glEnd();
}

void Viewport::paintGL() {
    // Without a context (a platform without OpenGL) there is nothing to draw into. While an
    // object is evaluated or a script runs, the frame buffer keeps the last picture.
    if (!glReady || evaluating || ScriptRunning()) return;
    UpdateCamera();
    const ViewProjection& p = view.Projection();
    gw.BeginFrame();
    // The frame buffer is measured in device pixels, while the projection uses widget units; only
    // their ratio matters there.
    glViewport(0, 0, static_cast<int>(width() * devicePixelRatioF()),
               static_cast<int>(height() * devicePixelRatioF()));
    glClearColor(0.42f, 0.42f, 0.42f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The field of view is horizontal, and the height follows from the aspect ratio: 90 degrees at
    // 800 by 400 gives right 0.5 and top 0.25 on the near plane.
    const float right = kNear * std::tan(p.fov * 0.5f);
    const float top = right * static_cast<float>(p.height) / static_cast<float>(p.width);
    glFrustum(-right, right, -top, top, kNear, kFar);
    glEnable(GL_DEPTH_TEST);
    DrawGrid();

    const TimeValue t = GetCOREInterface()->GetTime();
    // All objects are evaluated before the first is drawn, with the flag set because an evaluation
    // may let events through and a nested paint would run into this one. The nodes are then listed
    // afresh for drawing.
    evaluating = true;
    for (INode* node : ObjectNodes()) node->GetObjectRef()->ObjectValidity(t);
    evaluating = false;
    for (INode* node : ObjectNodes()) {
        Object* obj = node->GetObjectRef();
        gw.SetNode(node);
        obj->Display(t, node, &view, 0);
    }
    gw.SetNode(nullptr);
    gw.EndFrame();
    glDisable(GL_DEPTH_TEST);
    overlay->update();
    Q_EMIT Painted();
}

INode* Viewport::Pick(const IPoint2& p) {
    const TimeValue t = GetCOREInterface()->GetTime();
    for (INode* node : ObjectNodes()) {
        // HitTest takes a pointer it could write through, so each node gets its own copy. The
        // first node in scene order that reports a hit is returned.
        IPoint2 at = p;
        if (node->GetObjectRef()->HitTest(t, node, POINT_RGN, 0, HIT_ABORTONHIT, &at, &view))
            return node;
    }
    return nullptr;
}

void Viewport::mousePressEvent(QMouseEvent* event) {
    lastMouse = event->pos();
    if (event->button() != Qt::LeftButton) return;
    const IPoint2 p(event->pos().x(), event->pos().y());
    if (creation) {
        // The callback is taken out and cleared before it runs, so it may arm the next creation
        // itself. A moved-from std::function need not be empty, hence the explicit null.
        auto create = std::move(creation);
        creation = nullptr;
        create(p);
        return;
    }
    Q_EMIT NodeClicked(Pick(p));
}

void Viewport::mouseMoveEvent(QMouseEvent* event) {
    const QPoint delta = event->pos() - lastMouse;
    lastMouse = event->pos();
    if (event->buttons() & Qt::RightButton) {
        yaw -= delta.x() * 0.01f;
        pitch = std::clamp(pitch + delta.y() * 0.01f, -1.55f, 1.55f);
    } else if (event->buttons() & Qt::MiddleButton) {
        const Matrix3 cameraToWorld = view.Projection().viewTM.Inverse();
        // World units per pixel at the target's depth, so the scene follows the pointer: 200 units
        // across 800 pixels make a 40 pixel drag shift the target by 10. Screen y grows downwards,
        // hence the opposite sign for the up axis.
        const float scale = view.GetVPWorldWidth(target) / std::max(1, width());
        target -= cameraToWorld.GetRow(0) * (delta.x() * scale);
        target += cameraToWorld.GetRow(1) * (delta.y() * scale);
    } else {
        return;
    }
    UpdateCamera();
    update();
}

void Viewport::wheelEvent(QWheelEvent* event) {
    // Scales instead of subtracting, so equal turns back and forth cancel out at any distance. An
    // angle delta of 120 multiplies by about 0.887, taking 160 to 142.
    distance *= std::pow(0.999f, static_cast<float>(event->angleDelta().y()));
    distance = std::clamp(distance, 1.0f, 50000.0f);
    UpdateCamera();
    update();
}

void Viewport::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Viewport::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    // Links to anything but local files are skipped, and a drop with none left is not accepted.
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    Q_EMIT FilesDropped(paths, IPoint2(event->pos().x(), event->pos().y()));
}
