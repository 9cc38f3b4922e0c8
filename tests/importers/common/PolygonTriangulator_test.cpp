// Polygons split inside their outline: a table of convex, concave, collinear-corner, non-planar and
// degenerate outlines, each checked for what a triangulation must be (no triangle turned against the
// polygon, the outline's area covered once, outline edges visible and diagonals not).
#include "importers/common/PolygonTriangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "host/Mesh.h"

namespace {

using importers::PolygonTriangulator;

struct PolygonCase {
    const char* name;
    std::vector<Point3> corners;
    bool fan;     // the fan around corner 0 is kept
    double area;  // of the outline on its plane; 0 when not checked
    bool degenerate = false;  // no inside to keep: only the fan is asked for
};

std::vector<Point3> Flat(std::initializer_list<std::pair<float, float>> xy, float z = 0.0f) {
    std::vector<Point3> out;
    for (auto [x, y] : xy) out.emplace_back(x, y, z);
    return out;
}

// The L of an exporter's notch: area 3, as it lies in a Y-up file (the XZ plane).
std::vector<Point3> LHexagon() {
    return {{2, 0, 0}, {2, 0, -1}, {1, 0, -1}, {1, 0, -2}, {0, 0, -2}, {0, 0, 0}};
}

std::vector<Point3> Reversed(std::vector<Point3> p) { return {p.rbegin(), p.rend()}; }

std::vector<Point3> Moved(std::vector<Point3> p, Point3 by) {
    for (Point3& c : p) c = c + by;
    return p;
}

// A star of 2 * points corners, alternately on radius 2 and 1.
std::vector<Point3> Star(int points) {
    std::vector<Point3> out;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = M_PI * i / points;
        const double r = i % 2 ? 1.0 : 2.0;
        out.emplace_back(float(r * std::cos(a)), float(r * std::sin(a)), 0.0f);
    }
    return out;
}

std::vector<PolygonCase> Cases() {
    std::vector<Point3> bentL = LHexagon();
    bentL[1].y = 0.1f;  // corners off the plane: read on the best-fit plane
    bentL[3].y = -0.15f;
    std::vector<Point3> twistedQuad = Flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    twistedQuad[2].z = 0.2f;
    return {
        {"square", Flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), true, 1},
        {"convex pentagon", Flat({{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}}), true, 2.5},
        {"convex hexagon on its side", {{0, 0, 0}, {0, 1, 0}, {0, 2, 1}, {0, 2, 2}, {0, 1, 2}, {0, 0, 1}}, true, 0},
        {"convex, clockwise", Reversed(Flat({{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}})), true, 2.5},
        {"non-planar convex quad", twistedQuad, true, 0},
        {"L hexagon", LHexagon(), false, 3},
        {"L hexagon, clockwise", Reversed(LHexagon()), false, 3},
        {"L hexagon far from the origin", Moved(LHexagon(), {1e5f, -2e5f, 3e4f}), false, 3},
        {"non-planar L hexagon", bentL, false, 0},
        {"concave quad (a dart) from its reflex corner", Flat({{1, 1}, {0, 2}, {1, 0}, {2, 2}}), true, 1},
        {"concave quad with its reflex corner opposite corner 0", Flat({{1, 0}, {2, 2}, {1, 1}, {0, 2}}), true, 1},
        {"concave quad with its reflex corner at corner 1", Flat({{2, 2}, {1, 1}, {0, 2}, {1, 0}}), false, 1},
        {"quad with a flat corner 1", Flat({{0, 0}, {1, 0}, {2, 0}, {1, 1}}), false, 1},
        {"quad with a flat corner 0", Flat({{1, 0}, {2, 0}, {1, 1}, {0, 0}}), true, 1},
        {"concave quad (a dart) next to its reflex corner", Flat({{0, 2}, {1, 0}, {2, 2}, {1, 1}}), false, 1},
        {"notched rectangle", Flat({{0, 0}, {4, 0}, {4, 2}, {2.5f, 2}, {2, 1}, {1.5f, 2}, {0, 2}}), false, 7.5},
        {"comb", Flat({{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}),
         false, 11},
        {"star", Star(7), false, 0},
        {"collinear first corners", Flat({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}), false, 2},
        {"two collinear corners in a row", Flat({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {0, 1}}), false, 3},
        {"collinear corner later", Flat({{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}}), false, 2},
        {"all corners on one line", Flat({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), true, 0, true},
        {"all corners at one point", Flat({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}), true, 0, true},
        {"figure eight", Flat({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), true, 0, true},
    };
}

Point3 Cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The outline's normal by Newell's rule, in doubles: its length is twice the area on the plane.
void Newell(const std::vector<Point3>& p, double n[3]) {
    n[0] = n[1] = n[2] = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point3& a = p[i] - p[0];
        const Point3& b = p[(i + 1) % p.size()] - p[0];
        n[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
        n[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
        n[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
}

std::vector<PolygonTriangulator::Triangle> Fan(uint32_t n) {
    std::vector<PolygonTriangulator::Triangle> fan;
    for (uint32_t k = 1; k + 1 < n; ++k) fan.push_back({{0, k, k + 1}});
    return fan;
}

TEST(PolygonTriangulator, SplitsEveryOutlineInsideItself) {
    PolygonTriangulator triangulator;
    for (const PolygonCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const uint32_t n = static_cast<uint32_t>(c.corners.size());
        const bool split = triangulator.Triangulate(c.corners);
        EXPECT_EQ(!split, c.fan);
        if (c.degenerate) continue;
        // What an importer writes: the triangles given, or the fan.
        std::vector<PolygonTriangulator::Triangle> triangles = split ? triangulator.Triangles() : Fan(n);
        ASSERT_EQ(triangles.size(), n - 2);
        double normal[3];
        Newell(c.corners, normal);
        const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        double area = 0;
        std::map<std::pair<uint32_t, uint32_t>, int> edges;  // directed edge -> uses
        for (const PolygonTriangulator::Triangle& t : triangles) {
            const uint32_t* k = t.corner;
            ASSERT_TRUE(k[0] < n && k[1] < n && k[2] < n);
            const Point3 cross = Cross(c.corners[k[1]] - c.corners[k[0]], c.corners[k[2]] - c.corners[k[0]]);
            const double along = (cross.x * normal[0] + cross.y * normal[1] + cross.z * normal[2]) / length;
            EXPECT_GT(along, 1e-6 * length) << "a triangle turned against the polygon or without area: " << k[0]
                                            << " " << k[1] << " " << k[2];
            area += along / 2;
            const uint32_t visible = PolygonTriangulator::OutlineEdges(t, n);
            for (int e = 0; e < 3; ++e) {
                const uint32_t a = k[e], b = k[(e + 1) % 3];
                ++edges[{a, b}];
                EXPECT_EQ((visible & (EDGE_A << e)) != 0, (a + 1) % n == b) << a << "-" << b;
            }
        }
        if (c.area > 0) {
            EXPECT_NEAR(area, c.area, 1e-4 * c.area);
        }
        // Each outline edge once in its direction, each diagonal once each way.
        for (const auto& [edge, uses] : edges) {
            EXPECT_EQ(uses, 1) << edge.first << "-" << edge.second;
            if ((edge.first + 1) % n != edge.second) {
                EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
            }
        }
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(edges.count({i, (i + 1) % n}), 1u) << i;
    }
}

TEST(PolygonTriangulator, FanEdgesAreTheOutline) {
    for (uint32_t k = 1; k + 1 < 6; ++k)
        EXPECT_EQ(PolygonTriangulator::OutlineEdges({{0, k, k + 1}}, 6),
                  (k == 1 ? EDGE_A : 0) | EDGE_B | (k + 2 == 6 ? EDGE_C : 0));
}

// The same outline gives the same triangles wherever it lies and whatever came before, so the
// frames of a sequence keep their faces and blend.
TEST(PolygonTriangulator, SameOutlineSameTriangles) {
    PolygonTriangulator first, second;
    ASSERT_TRUE(first.Triangulate(LHexagon()));
    ASSERT_TRUE(second.Triangulate(Cases()[11].corners));  // something else before
    std::vector<Point3> lower = LHexagon();
    for (Point3& p : lower) p.y -= 0.25f;  // the next frame: moved, same shape
    ASSERT_TRUE(second.Triangulate(lower));
    ASSERT_EQ(first.Triangles().size(), second.Triangles().size());
    for (size_t i = 0; i < first.Triangles().size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(first.Triangles()[i].corner[k], second.Triangles()[i].corner[k]);
}

}  // namespace
