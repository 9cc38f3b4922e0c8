#pragma once
// The normals of a blend whose two meshes carry different numbers of specified normals (as
// exporters that write only each frame's distinct normals do). out already holds A's copy with
// the blended positions.
#include <climits>

#include "host/Mesh.h"

// One normal per corner must be countable in an int.
constexpr int kMaxPerCornerFaces = INT_MAX / 3;

// Faces of A and B agree in number (at most kMaxPerCornerFaces): out gets one normal per face
// corner, the normalised blend of A's and B's normals at that corner. A side without a usable
// normal there (no block, no normal face, id -1 or out of range) contributes its face's own normal;
// a corner neither side gives a normal stays unspecified (-1). A blend of zero length takes the
// blended face's normal, and a degenerate blended face leaves the corner unspecified.
void BlendCornerNormals(const Mesh& a, const Mesh& b, float t, Mesh& out);

// Faces differ: out keeps A's normal layout, each normal the normalised sum of the area-weighted
// normals of the blended faces whose corners name it. A normal no usable face names, or whose sum
// is of zero length, keeps A's value.
void RecomputeNormals(Mesh& out);
