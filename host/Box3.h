/*
 * Grows a box around points by keeping the smallest and largest coordinate on each axis.
 */
#pragma once
// An axis-aligned box; empty until the first point is added.
#include <algorithm>

#include "host/Point3.h"

class Box3 {
public:
    // The corners start inverted, so the first point replaces both: adding (1, 2, 3) to an empty
    // box makes both corners (1, 2, 3).
    Point3 pmin{1e30f, 1e30f, 1e30f};
    Point3 pmax{-1e30f, -1e30f, -1e30f};

    Box3() = default;
    Box3(const Point3& a, const Point3& b) : pmin(a), pmax(b) {}

    void Init() { *this = Box3(); }
    bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
    Box3& operator+=(const Point3& p) {
        pmin = {std::min(pmin.x, p.x), std::min(pmin.y, p.y), std::min(pmin.z, p.z)};
        pmax = {std::max(pmax.x, p.x), std::max(pmax.y, p.y), std::max(pmax.z, p.z)};
        return *this;
    }
    Box3& operator+=(const Box3& b) {
        // An empty box must be skipped: its 1e30 corners would stretch this one across the whole
        // range.
        if (!b.IsEmpty()) {
            *this += b.pmin;
            *this += b.pmax;
        }
        return *this;
    }
    Point3 Min() const { return pmin; }
    Point3 Max() const { return pmax; }
    Point3 Center() const { return (pmin + pmax) * 0.5f; }
    Point3 Width() const { return pmax - pmin; }
    bool Contains(const Point3& p) const {
        return p.x >= pmin.x && p.x <= pmax.x && p.y >= pmin.y && p.y <= pmax.y && p.z >= pmin.z &&
               p.z <= pmax.z;
    }
};
