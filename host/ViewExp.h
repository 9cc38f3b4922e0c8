#pragma once
// A viewport as objects see it during creation and display: whether it is still alive, its
// graphics window, its camera, snapping in the construction plane and the world width at a
// point. A default view is alive and has no window. Main thread only.
#include "host/GraphicsWindow.h"
#include "host/IPoint2.h"
#include "host/ViewProjection.h"

// Snap flags.
constexpr DWORD SNAP_IN_3D = 0x0, SNAP_IN_PLANE = 0x1;

class ViewExp {
public:
    virtual ~ViewExp() = default;

    // False once the viewport has gone away; a plug-in then draws and creates nothing.
    virtual bool IsAlive() { return alive; }
    void SetAlive(bool on) { alive = on; }

    // The window the view draws into (not owned); its projection follows the view's.
    GraphicsWindow* getGW() const { return gw; }
    void SetGW(GraphicsWindow* window);

    const ViewProjection& Projection() const { return projection; }
    void SetProjection(const ViewProjection& p);

    // Grid snapping in the construction plane; 0 switches it off.
    void SetSnapSpacing(float spacing) { snapSpacing = spacing; }
    float SnapSpacing() const { return snapSpacing; }
    // The point of the construction plane (plane, else the world XY plane) under the screen point
    // in, snapped to the grid; out receives the snapped point's screen position.
    Point3 SnapPoint(const IPoint2& in, IPoint2& out, const Matrix3* plane = nullptr,
                     DWORD flags = SNAP_IN_PLANE);
    // World width of the viewport at the depth of a world point.
    float GetVPWorldWidth(const Point3& wPoint) const { return projection.WorldWidthAt(wPoint); }

private:
    bool alive = true;
    GraphicsWindow* gw = nullptr;
    ViewProjection projection;
    float snapSpacing = 0.0f;
};
