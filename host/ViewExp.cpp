/*
 * Keeps the graphics window's projection in step with the view's and snaps screen points to the
 * construction plane.
 */
#include "host/ViewExp.h"

#include <cmath>

void ViewExp::SetGW(GraphicsWindow* window) {
    gw = window;
    if (gw) gw->setProjection(projection);
}

void ViewExp::SetProjection(const ViewProjection& p) {
    projection = p;
    if (gw) gw->setProjection(projection);
}

Point3 ViewExp::SnapPoint(const IPoint2& in, IPoint2& out, const Matrix3* plane, DWORD) {
    const Matrix3 planeTM = plane ? *plane : Matrix3();
    const Matrix3 toPlane = planeTM.Inverse();
    const Ray ray = projection.ScreenRay(static_cast<float>(in.x), static_cast<float>(in.y));
    const Point3 origin = toPlane.PointTransform(ray.p);
    const Point3 dir = toPlane.VectorTransform(ray.dir);
    // A ray along the plane meets it nowhere: take the ray's own origin, flattened.
    const float s = std::fabs(dir.z) > 1e-6f ? -origin.z / dir.z : 0.0f;
    // In plane space the plane is z = 0: an origin.z of 10 and a dir.z of -0.5 give s = 20.
    Point3 p = origin + dir * s;
    p.z = 0.0f;
    if (snapSpacing > 0.0f) {
        // With a spacing of 10, 14 goes to 10 and 15 to 20.
        p.x = std::round(p.x / snapSpacing) * snapSpacing;
        p.y = std::round(p.y / snapSpacing) * snapSpacing;
    }
    const Point3 world = planeTM.PointTransform(p);
    const Point3 screen = projection.Project(world);
    // Projected anew from the snapped point, so out can differ from in.
    out = {static_cast<int>(std::lround(screen.x)), static_cast<int>(std::lround(screen.y))};
    return world;
}
