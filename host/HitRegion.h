#pragma once
// The screen region of a pick, and the tests of projected primitives against it. Coordinates are
// pixels; a point region hits what lies within epsilon pixels of the point.
#include "host/IPoint2.h"
#include "host/Point3.h"

constexpr int POINT_RGN = 0x1, RECT_RGN = 0x2, CIRCLE_RGN = 0x4;

struct HitRegion {
    int type = POINT_RGN;
    bool crossing = true;  // rectangles and circles: touching is enough (else: wholly inside)
    int epsilon = 0;
    IPoint2 pt;                                    // point and circle centre
    int left = 0, top = 0, right = 0, bottom = 0;  // rectangle
    int radius = 0;                                // circle
};

// A region around p of the given type; a rectangle or circle spans from p to p2.
void MakeHitRegion(HitRegion& hr, int type, bool crossing, int epsilon, const IPoint2* p,
                   const IPoint2* p2 = nullptr);

// Screen-space tests (x, y of each point in pixels; z ignored).
bool HitPoint(const HitRegion& hr, const Point3& p);
bool HitSegment(const HitRegion& hr, const Point3& a, const Point3& b);
bool HitTriangle(const HitRegion& hr, const Point3& a, const Point3& b, const Point3& c);
