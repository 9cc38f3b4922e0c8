#pragma once
// The per-file correction of an imported mesh: quarter turns about X, then a uniform scale.
#include "host/Mesh.h"

namespace korvane {

// Turns positions and specified normals by quarterTurns steps about X (+1 maps (x, y, z) to
// (x, -z, y); four steps are none), then scales the positions (not the normals) by scale.
void CorrectAxes(Mesh& mesh, int quarterTurns, float scale);

}  // namespace korvane
