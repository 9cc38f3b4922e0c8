#pragma once
// A viewport's camera: world space to screen pixels (x right, y down, depth along the view) and
// back. The camera looks down its own -Z axis, as the host's views do.
#include "host/Matrix3.h"
#include "host/Point3.h"

struct Ray {
    Point3 p;    // origin
    Point3 dir;  // unit direction
};

class ViewProjection {
public:
    Matrix3 viewTM;  // world to camera
    bool perspective = true;
    float fov = 0.7853982f;     // horizontal field of view in radians, perspective only
    float orthoWidth = 200.0f;  // world width across the viewport, orthographic only
    int width = 640, height = 480;

    // x, y in pixels; z is the distance in front of the camera (negative behind it).
    Point3 Project(const Point3& world) const;
    // Project of n points, the lens worked out once; screen may be world.
    void Project(const Point3* world, int n, Point3* screen) const;
    // The world-space ray through the pixel (x, y).
    Ray ScreenRay(float x, float y) const;
    // World width of the viewport at the depth of a world point.
    float WorldWidthAt(const Point3& world) const;
};
