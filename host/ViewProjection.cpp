#include "host/ViewProjection.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kNearDepth = 1e-4f;
}

Point3 ViewProjection::Project(const Point3& world) const {
    const Point3 c = viewTM.PointTransform(world);
    const float depth = -c.z;
    const float scale = perspective
                            ? width / (2.0f * std::tan(fov * 0.5f) * std::max(depth, kNearDepth))
                            : width / orthoWidth;
    return {width * 0.5f + c.x * scale, height * 0.5f - c.y * scale, depth};
}

Ray ViewProjection::ScreenRay(float x, float y) const {
    const Matrix3 cameraToWorld = viewTM.Inverse();
    const float cx = x - width * 0.5f;
    const float cy = height * 0.5f - y;
    if (perspective) {
        const float focal = width / (2.0f * std::tan(fov * 0.5f));
        const Point3 dir = cameraToWorld.VectorTransform(Point3(cx, cy, -focal)).Normalize();
        return {cameraToWorld.GetTrans(), dir};
    }
    const float scale = orthoWidth / width;
    const Point3 origin = cameraToWorld.PointTransform(Point3(cx * scale, cy * scale, 0.0f));
    return {origin, cameraToWorld.VectorTransform(Point3(0, 0, -1)).Normalize()};
}

float ViewProjection::WorldWidthAt(const Point3& world) const {
    if (!perspective) return orthoWidth;
    const float depth = -viewTM.PointTransform(world).z;
    return 2.0f * std::tan(fov * 0.5f) * std::max(depth, kNearDepth);
}
