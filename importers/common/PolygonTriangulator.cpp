#include "importers/common/PolygonTriangulator.h"

#include <array>
#include <cmath>

#include "host/Mesh.h"

namespace importers {
namespace {

// Twice the signed area of a, b, c on the plane: positive for a left turn.
inline double Turn(double au, double av, double bu, double bv, double cu, double cv) {
    return (bu - au) * (cv - av) - (bv - av) * (cu - au);
}

}  // namespace

uint32_t PolygonTriangulator::OutlineEdges(const Triangle& t, uint32_t n) {
    const auto outline = [n](uint32_t a, uint32_t b) { return a + 1 == b || (a + 1 == n && b == 0); };
    return (outline(t.corner[0], t.corner[1]) ? EDGE_A : 0) | (outline(t.corner[1], t.corner[2]) ? EDGE_B : 0) |
           (outline(t.corner[2], t.corner[0]) ? EDGE_C : 0);
}

// A corner whose triangle with its neighbours turns left and holds no other corner of what is
// left of the polygon, on its border included. Only corners that do not turn left can lie in it.
bool PolygonTriangulator::IsEar(uint32_t i) const {
    const uint32_t a = previous[i], c = next[i];
    if (!(Turn(u[a], v[a], u[i], v[i], u[c], v[c]) > 0.0)) return false;
    for (uint32_t j = next[c]; j != a; j = next[j]) {
        if (Turn(u[previous[j]], v[previous[j]], u[j], v[j], u[next[j]], v[next[j]]) > 0.0) continue;
        const bool atCorner = (u[j] == u[a] && v[j] == v[a]) || (u[j] == u[i] && v[j] == v[i]) ||
                              (u[j] == u[c] && v[j] == v[c]);
        if (atCorner) continue;
        if (Turn(u[a], v[a], u[i], v[i], u[j], v[j]) >= 0.0 && Turn(u[i], v[i], u[c], v[c], u[j], v[j]) >= 0.0 &&
            Turn(u[c], v[c], u[a], v[a], u[j], v[j]) >= 0.0)
            return false;
    }
    return true;
}

// A quad keeps the fan when both its triangles face the quad's normal, else takes the other
// diagonal when both of those do. The normal is the cross product of the diagonals, which is its
// Newell normal and the sum of the two triangles' area vectors along either diagonal, so each
// triangle T of a pair T, U faces it when T . (T + U) > 0. False for the fan.
bool PolygonTriangulator::SplitQuad(std::span<const Point3> q) {
    using Vector = std::array<double, 3>;
    const auto minus = [](const Point3& a, const Point3& b) {
        return Vector{double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
    };
    const auto area = [&](int a, int b, int c) {  // twice the area vector of triangle a, b, c
        const Vector u = minus(q[b], q[a]), w = minus(q[c], q[a]);
        return Vector{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    };
    const auto dot = [](const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const auto bothFace = [&](const Vector& t, const Vector& u) {
        const double shared = dot(t, u);
        return dot(t, t) + shared > 0.0 && dot(u, u) + shared > 0.0;
    };
    if (bothFace(area(0, 1, 2), area(0, 2, 3)) || !bothFace(area(1, 2, 3), area(3, 0, 1))) return false;
    triangles.assign({{{1, 2, 3}}, {{3, 0, 1}}});
    return true;
}

bool PolygonTriangulator::Triangulate(std::span<const Point3> corners) {
    const uint32_t n = static_cast<uint32_t>(corners.size());
    if (n < 4) return false;
    if (n == 4) return SplitQuad(corners);
    // The Newell normal, about corner 0 so that far-away polygons keep their precision.
    const Point3& origin = corners[0];
    double normal[3] = {0.0, 0.0, 0.0};
    for (uint32_t i = 0; i < n; ++i) {
        const Point3& a = corners[i];
        const Point3& b = corners[i + 1 == n ? 0 : i + 1];
        const double ax = double(a.x) - origin.x, ay = double(a.y) - origin.y, az = double(a.z) - origin.z;
        const double bx = double(b.x) - origin.x, by = double(b.y) - origin.y, bz = double(b.z) - origin.z;
        normal[0] += (ay - by) * (az + bz);
        normal[1] += (az - bz) * (ax + bx);
        normal[2] += (ax - bx) * (ay + by);
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(normal[k]) > std::fabs(normal[axis])) axis = k;
    if (!(std::fabs(normal[axis]) > 0.0) || !std::isfinite(normal[axis])) return false;
    // Drop the normal's main axis; the other two, in cyclic order, see the polygon counter-clockwise
    // when the normal points along +axis, so a reversed normal swaps them.
    int first = (axis + 1) % 3, second = (axis + 2) % 3;
    if (normal[axis] < 0.0) std::swap(first, second);
    // Most polygons are convex: judged straight from the corners, they need no arrays.
    const auto coordinate = [&](uint32_t i, int component) { return double(corners[i][component]) - origin[component]; };
    bool convex = true;
    for (uint32_t i = 0; convex && i < n; ++i) {
        const uint32_t p = i == 0 ? n - 1 : i - 1, q = i + 1 == n ? 0 : i + 1;
        convex = Turn(coordinate(p, first), coordinate(p, second), coordinate(i, first), coordinate(i, second),
                      coordinate(q, first), coordinate(q, second)) > 0.0;
    }
    if (convex) return false;
    u.resize(n);
    v.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        u[i] = coordinate(i, first);
        v[i] = coordinate(i, second);
    }

    previous.resize(n);
    next.resize(n);
    ear.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        previous[i] = i == 0 ? n - 1 : i - 1;
        next[i] = i + 1 == n ? 0 : i + 1;
    }
    for (uint32_t i = 0; i < n; ++i) ear[i] = IsEar(i);
    triangles.clear();
    uint32_t at = 0;
    for (uint32_t left = n; left > 3; --left) {
        // The first ear from where the last one was cut; the flags of corners away from the cuts
        // can go stale, so one full recount comes before giving up.
        uint32_t found = at;
        uint32_t steps = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (steps = 0, found = at; steps < left && !ear[found]; ++steps) found = next[found];
            if (steps < left) break;
            for (uint32_t j = at, k = 0; k < left; ++k, j = next[j]) ear[j] = IsEar(j);
        }
        if (steps == left) return false;  // a crossing outline: nothing left is an ear
        const uint32_t a = previous[found], c = next[found];
        triangles.push_back({{a, found, c}});
        next[a] = c;
        previous[c] = a;
        ear[a] = IsEar(a);
        ear[c] = IsEar(c);
        at = c;
    }
    triangles.push_back({{previous[at], at, next[at]}});
    return true;
}

}  // namespace importers
