/*
 * Turns an imported mesh in place by the quarter turns its sequence index asks for, then scales
 * it; the caching job calls it only after a successful import.
 */
#include <cstdlib>

#include "object/Korvane.h"

namespace {

// One quarter turn about X: s = +1 sends +Y to +Z, s = -1 sends +Y to -Z.
void Turn(Point3* points, int count, float s) {
    for (int i = 0; i < count; ++i) {
        const Point3 p = points[i];
        points[i] = Point3(p.x, -s * p.z, s * p.y);
    }
}

}  // namespace

void Korvane::ApplyFileCorrection(int index, Mesh* imported) {
    if (!imported) return;
    const int turns = sequence.QuarterTurnsAt(index);
    if (turns != 0) {
        const float s = turns > 0 ? 1.0f : -1.0f;
        // Whole circles drop out: -5 turns give s = -1 and one step, while 4 or -4 give none.
        const int steps = std::abs(turns) % 4;
        MeshNormalSpec* normals = imported->GetSpecifiedNormals();
        for (int step = 0; step < steps; ++step) {
            Turn(imported->verts.data(), imported->getNumVerts(), s);
            if (normals) Turn(normals->GetNormalArray(), normals->GetNumNormals(), s);
        }
    }
    const float f = sequence.ScaleAt(index);
    // Only positions are scaled, so specified normals keep their length.
    if (f != 1.0f)
        for (Point3& p : imported->verts) p *= f;
}
