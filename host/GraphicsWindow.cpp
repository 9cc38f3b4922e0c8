/*
 * Each primitive takes one of two paths, chosen by Picking(). Normally it goes to the matching
 * Draw hook in object space; in pick mode it is projected to screen pixels and tested against the
 * hit region. A hit only sets the hit code, which nothing here resets, so hits accumulate over
 * calls until the caller clears it.
 */
#include "host/GraphicsWindow.h"

#include <cwchar>

Point3 GraphicsWindow::transPoint(const Point3& local) const {
    return projection.Project(transform.PointTransform(local));
}

void GraphicsWindow::transPoints(int n, const Point3* local, Point3* screen) const {
    // Reads each element before writing its slot, which is what lets screen and local be the same
    // array.
    for (int i = 0; i < n; ++i) screen[i] = transform.PointTransform(local[i]);
    projection.Project(screen, n, screen);
}

void GraphicsWindow::polyline(int ct, const Point3* xyz, const Point3*, bool closed,
                              const int* edgeVis) {
    if (ct < 1 || !xyz) return;
    if (!Picking()) {
        DrawPolyline(ct, xyz, closed, edgeVis);
        return;
    }
    // One hit is all the hit code records; each point is projected once.
    const Point3 first = transPoint(xyz[0]);
    if (ct == 1 && HitPoint(*hitRegion, first)) {
        Hit();
        return;
    }
    // Four points make 3 edges when open; closed, a fourth runs from point 3 back to the first.
    const int edges = closed ? ct : ct - 1;
    Point3 from = first;
    for (int i = 0; i < edges; ++i) {
        const Point3 to = i + 1 == ct ? first : transPoint(xyz[i + 1]);
        if ((!edgeVis || edgeVis[i]) && HitSegment(*hitRegion, from, to)) {
            Hit();
            return;
        }
        // Advances past hidden edges too, so the next visible edge starts at its own vertex.
        from = to;
    }
}

void GraphicsWindow::marker(const Point3* xyz, MarkerType type) {
    if (!xyz) return;
    if (!Picking()) {
        DrawMarker(*xyz, type);
        return;
    }
    // Markers are a few pixels across: the region's own tolerance covers them.
    if (HitPoint(*hitRegion, transPoint(*xyz))) Hit();
}

void GraphicsWindow::text(const Point3* xyz, const wchar_t* s) {
    if (!xyz || !s) return;
    if (!Picking()) {
        DrawText(*xyz, s);
        return;
    }
    const Point3 a = transPoint(*xyz);
    const float w = kTextCharWidth * static_cast<float>(std::wcslen(s));
    // Three characters give a box 21 by 12 pixels, split along the diagonal a-c.
    const Point3 b(a.x + w, a.y, 0), c(a.x + w, a.y + kTextHeight, 0), d(a.x, a.y + kTextHeight, 0);
    if (HitTriangle(*hitRegion, a, b, c) || HitTriangle(*hitRegion, a, c, d)) Hit();
}

void GraphicsWindow::startTriangles() {
    // The picking state must stay the same until endTriangles, or BeginTriangles and EndTriangles
    // go unpaired.
    if (!Picking()) BeginTriangles();
}

void GraphicsWindow::triangle(const Point3* xyz, const Point3*) {
    if (!xyz) return;
    if (!Picking()) {
        DrawTriangle(xyz);
        return;
    }
    if (HitTriangle(*hitRegion, transPoint(xyz[0]), transPoint(xyz[1]), transPoint(xyz[2]))) Hit();
}

void GraphicsWindow::endTriangles() {
    if (!Picking()) EndTriangles();
}

void GraphicsWindow::drawMesh(const Mesh& mesh, int compFlags) {
    if (!Picking()) DrawMesh(mesh, compFlags);
}
