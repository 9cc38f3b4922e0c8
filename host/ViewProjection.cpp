/*
 * Converts world points to pixels and pixels to world rays, for perspective and orthographic
 * views. Both Project methods go through ProjectWith, which takes the lens width ready-made so
 * that a batch computes the tangent once.
 */
#include "host/ViewProjection.h"

#include <algorithm>
#include <cmath>

namespace {
// Smallest depth used as a divisor; a point at or behind the camera would otherwise divide by zero
// or be mirrored.
constexpr float kNearDepth = 1e-4f;

// The view's width at depth 1, perspective only: the costly part of a projection.
float LensWidth(float fov) { return 2.0f * std::tan(fov * 0.5f); }

// With width 640, lens width 0.8 and depth 10 the scale is 80 pixels per unit, so camera x = 1
// lands at 320 + 80 = 400. The returned depth is not clamped and keeps its sign.
Point3 ProjectWith(const ViewProjection& v, float lensWidth, const Point3& world) {
    const Point3 c = v.viewTM.PointTransform(world);
    const float depth = -c.z;
    const float scale = v.perspective ? v.width / (lensWidth * std::max(depth, kNearDepth))
                                      : v.width / v.orthoWidth;
    return {v.width * 0.5f + c.x * scale, v.height * 0.5f - c.y * scale, depth};
}
}  // namespace

Point3 ViewProjection::Project(const Point3& world) const {
    return ProjectWith(*this, perspective ? LensWidth(fov) : 0.0f, world);
}

void ViewProjection::Project(const Point3* world, int n, Point3* screen) const {
    const float lensWidth = perspective ? LensWidth(fov) : 0.0f;
    for (int i = 0; i < n; ++i) screen[i] = ProjectWith(*this, lensWidth, world[i]);
}

Ray ViewProjection::ScreenRay(float x, float y) const {
    const Matrix3 cameraToWorld = viewTM.Inverse();
    const float cx = x - width * 0.5f;
    const float cy = height * 0.5f - y;
    if (perspective) {
        // The distance, in pixels, at which the view is exactly width pixels wide.
        const float focal = width / LensWidth(fov);
        const Point3 dir = cameraToWorld.VectorTransform(Point3(cx, cy, -focal)).Normalize();
        return {cameraToWorld.GetTrans(), dir};
    }
    const float scale = orthoWidth / width;
    // Orthographic rays are parallel, so the pixel moves the origin and not the direction.
    const Point3 origin = cameraToWorld.PointTransform(Point3(cx * scale, cy * scale, 0.0f));
    return {origin, cameraToWorld.VectorTransform(Point3(0, 0, -1)).Normalize()};
}

float ViewProjection::WorldWidthAt(const Point3& world) const {
    if (!perspective) return orthoWidth;
    const float depth = -viewTM.PointTransform(world).z;
    return LensWidth(fov) * std::max(depth, kNearDepth);
}
