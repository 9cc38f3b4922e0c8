#pragma once
// Splits a polygon of n corners into n - 2 triangles that stay inside it. The polygon is seen on
// its best-fit plane (the Newell normal), so slightly bent polygons are read as their outline
// there. A strictly convex polygon keeps the fan around its first corner, as the formats' readers
// have always split it; a quad keeps the fan when both of its triangles face the quad's normal and
// else takes the other diagonal (a reflex or flat corner 1 or 3); any other polygon is ear-clipped.
// Input that has no inside to keep (a zero-area or self-crossing outline) falls back to the fan.
// The result depends only on the corners, so the same polygon in every frame of a sequence gives
// the same triangles.
// One instance per thread: it keeps its scratch arrays between polygons.
#include <cstdint>
#include <span>
#include <vector>

#include "host/Point3.h"

namespace importers {

class PolygonTriangulator {
public:
    struct Triangle {
        uint32_t corner[3];  // corner numbers of the polygon, in its winding
    };

    // False when the fan around corner 0 is the answer (then Triangles() is not filled): the
    // polygon is strictly convex, a quad whose fan stays inside, has fewer than four corners, or is
    // degenerate. True when Triangles() holds the n - 2 triangles.
    bool Triangulate(std::span<const Point3> corners);
    const std::vector<Triangle>& Triangles() const { return triangles; }

    // Edge visibility of a triangle of corners a, b, c of an n-corner polygon: only the polygon's
    // outline is visible (EDGE_A is a -> b, EDGE_B b -> c, EDGE_C c -> a).
    static uint32_t OutlineEdges(const Triangle& t, uint32_t n);

private:
    bool SplitQuad(std::span<const Point3> quad);
    bool IsEar(uint32_t corner) const;

    std::vector<double> u, v;  // the corners on the plane, counter-clockwise about the normal
    std::vector<uint32_t> previous, next;
    std::vector<uint8_t> ear;
    std::vector<Triangle> triangles;
};

}  // namespace importers
