#pragma once
// The normals of a blend whose two meshes carry different numbers of specified normals (as
// exporters that write only each frame's distinct normals do). out already holds A's copy with
// the blended positions, its specified normals and their faces sized as A's but unfilled (when A
// has normals; for RecomputeNormals its faces too): both write every one.
#include <climits>

#include "host/Mesh.h"

// A's normals and, after them, one per corner at most must be countable in an int.
inline bool CornerNormalsFit(int faces, int normalsOfA) {
    return faces <= (INT_MAX - normalsOfA) / 3;
}

// Faces of A and B agree in number (and CornerNormalsFit): each face corner of out gets the
// normalised blend of A's and B's normals at that corner. Corners naming the same pair of ids
// share one normal: mostly A's own id, whose normal becomes the blend with the lowest B id it
// meets; other corners' normals follow A's, in an order that does not depend on the threads.
// A side without a usable
// normal there (no block, no normal face, id -1 or out of range) contributes its face's own normal;
// a corner neither side gives a normal stays unspecified (-1). A blend of zero length takes the
// blended face's normal, and a degenerate blended face leaves the corner unspecified.
void BlendCornerNormals(const Mesh& a, const Mesh& b, float t, Mesh& out);

// Faces differ: out keeps A's normal layout, each normal the normalised sum of the area-weighted
// normals of the blended faces whose corners name it, added in an order fixed by the counts (the
// same for any number of threads). A normal no usable face names, or whose sum is of zero length,
// keeps A's value.
void RecomputeNormals(const Mesh& a, Mesh& out);
