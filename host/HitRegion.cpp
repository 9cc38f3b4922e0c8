/*
 * Tests projected points, segments and triangles against a pick region, using x and y only.
 * MakeHitRegion fills the region first; the Hit functions then branch on its type and hand the
 * geometry to the local helpers. HitTriangle builds on the other two, with HitPoint for its
 * corners and HitSegment for its edges.
 */
#include "host/HitRegion.h"

#include <algorithm>
#include <cmath>

namespace {

float Cross2(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

// Measures to the nearest point a + s * (b - a), where s is clamped so that it stays between the
// ends. For a = (0,0), b = (10,0) and the point (13,4), s = 1.3 becomes 1 and the distance is
// hypot(3,4) = 5. A segment of no length keeps s = 0, which avoids dividing by zero and measures
// to a.
float DistanceToSegment(float px, float py, const Point3& a, const Point3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float s = len2 > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0f;
    s = std::clamp(s, 0.0f, 1.0f);
    return std::hypot(px - (a.x + s * dx), py - (a.y + s * dy));
}

// The point is outside once two edges see it on opposite sides, so either winding works. A zero
// counts for neither side, which makes a point on an edge count as inside.
bool InsideTriangle(float px, float py, const Point3& a, const Point3& b, const Point3& c) {
    const float d1 = Cross2(b.x - a.x, b.y - a.y, px - a.x, py - a.y);
    const float d2 = Cross2(c.x - b.x, c.y - b.y, px - b.x, py - b.y);
    const float d3 = Cross2(a.x - c.x, a.y - c.y, px - c.x, py - c.y);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

bool InRect(const HitRegion& hr, const Point3& p) {
    return p.x >= hr.left && p.x <= hr.right && p.y >= hr.top && p.y <= hr.bottom;
}

bool InCircle(const HitRegion& hr, const Point3& p) {
    return std::hypot(p.x - hr.pt.x, p.y - hr.pt.y) <= static_cast<float>(hr.radius);
}

// Each segment must have its ends on opposite sides of the other's line. Collinear segments give
// four zeros and do not count as crossing.
bool SegmentsCross(const Point3& a, const Point3& b, const Point3& c, const Point3& d) {
    const float d1 = Cross2(d.x - c.x, d.y - c.y, a.x - c.x, a.y - c.y);
    const float d2 = Cross2(d.x - c.x, d.y - c.y, b.x - c.x, b.y - c.y);
    const float d3 = Cross2(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
    const float d4 = Cross2(b.x - a.x, b.y - a.y, d.x - a.x, d.y - a.y);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

bool SegmentCrossesRect(const HitRegion& hr, const Point3& a, const Point3& b) {
    // Catches a segment wholly inside, which crosses no side.
    if (InRect(hr, a) || InRect(hr, b)) return true;
    const Point3 corners[4] = {{float(hr.left), float(hr.top), 0},
                               {float(hr.right), float(hr.top), 0},
                               {float(hr.right), float(hr.bottom), 0},
                               {float(hr.left), float(hr.bottom), 0}};
    for (int i = 0; i < 4; ++i)
        if (SegmentsCross(a, b, corners[i], corners[(i + 1) % 4])) return true;
    return false;
}

}  // namespace

void MakeHitRegion(HitRegion& hr, int type, bool crossing, int epsilon, const IPoint2* p,
                   const IPoint2* p2) {
    hr = HitRegion();
    hr.type = type;
    hr.crossing = crossing;
    hr.epsilon = epsilon;
    if (!p) return;
    hr.pt = *p;
    const IPoint2 q = p2 ? *p2 : *p;
    // The two points may come in any order: (30,10) and (10,40) give left 10, right 30, top 10,
    // bottom 40, and a radius of 36 after truncation.
    hr.left = std::min(p->x, q.x);
    hr.right = std::max(p->x, q.x);
    hr.top = std::min(p->y, q.y);
    hr.bottom = std::max(p->y, q.y);
    hr.radius = static_cast<int>(std::hypot(float(q.x - p->x), float(q.y - p->y)));
}

bool HitPoint(const HitRegion& hr, const Point3& p) {
    switch (hr.type) {
        case RECT_RGN:
            return InRect(hr, p);
        case CIRCLE_RGN:
            return InCircle(hr, p);
        default:
            return std::hypot(p.x - hr.pt.x, p.y - hr.pt.y) <= static_cast<float>(hr.epsilon);
    }
}

bool HitSegment(const HitRegion& hr, const Point3& a, const Point3& b) {
    switch (hr.type) {
        case RECT_RGN:
            // A rectangle is convex, so both ends inside means the whole segment is inside.
            return hr.crossing ? SegmentCrossesRect(hr, a, b) : InRect(hr, a) && InRect(hr, b);
        case CIRCLE_RGN:
            if (!hr.crossing) return InCircle(hr, a) && InCircle(hr, b);
            return DistanceToSegment(float(hr.pt.x), float(hr.pt.y), a, b) <=
                   static_cast<float>(hr.radius);
        default:
            return DistanceToSegment(float(hr.pt.x), float(hr.pt.y), a, b) <=
                   static_cast<float>(hr.epsilon);
    }
}

bool HitTriangle(const HitRegion& hr, const Point3& a, const Point3& b, const Point3& c) {
    if (hr.type == POINT_RGN && InsideTriangle(float(hr.pt.x), float(hr.pt.y), a, b, c))
        return true;
    if (hr.type != POINT_RGN && !hr.crossing)
        return HitPoint(hr, a) && HitPoint(hr, b) && HitPoint(hr, c);
    // A region lying wholly within the triangle meets none of its edges, so one point of the
    // region is tested here; the edge tests below find the other overlaps.
    if (hr.type == RECT_RGN && InsideTriangle(float(hr.left), float(hr.top), a, b, c)) return true;
    if (hr.type == CIRCLE_RGN && InsideTriangle(float(hr.pt.x), float(hr.pt.y), a, b, c))
        return true;
    return HitSegment(hr, a, b) || HitSegment(hr, b, c) || HitSegment(hr, c, a);
}
