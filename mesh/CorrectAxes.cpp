#include "mesh/CorrectAxes.h"

#include <cstdlib>

namespace korvane {

namespace {

// One quarter turn about X: s = +1 sends +Y to +Z, s = -1 sends +Y to -Z.
void Turn(Point3* points, int count, float s) {
    for (int i = 0; i < count; ++i) {
        const Point3 p = points[i];
        points[i] = Point3(p.x, -s * p.z, s * p.y);
    }
}

}  // namespace

void CorrectAxes(Mesh& mesh, int quarterTurns, float scale) {
    if (quarterTurns != 0) {
        const float s = quarterTurns > 0 ? 1.0f : -1.0f;
        const int steps = std::abs(quarterTurns) % 4;
        MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
        for (int step = 0; step < steps; ++step) {
            Turn(mesh.verts.data(), mesh.getNumVerts(), s);
            if (normals) Turn(normals->GetNormalArray(), normals->GetNumNormals(), s);
        }
    }
    if (scale != 1.0f)
        for (Point3& p : mesh.verts) p *= scale;
}

}  // namespace korvane
