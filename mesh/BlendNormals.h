#pragma once
// The normals of a blend whose corners name other normal ids in A than in B (as exporters that
// write only each frame's distinct normals do). out already holds A's copy with the blended
// positions and its specified normals sized as A's but unfilled (when A has normals; for
// RecomputeNormals their faces and A's faces too): both write every one.
#include <climits>
#include <vector>

#include "host/Mesh.h"
#include "host/MeshArray.h"

namespace korvane {

// A's normals and, after them, one per corner at most must be countable in an int.
inline bool CornerNormalsFit(int faces, int normalsOfA) {
    return faces <= (INT_MAX - normalsOfA) / 3;
}

// Which B id each normal id of A is blended with, found from the two meshes' normal faces alone:
// once per pair of meshes, kept with its match. Corners naming the same pair of ids share one
// normal: mostly A's own id, whose normal becomes the blend with the lowest B id it meets.
struct CornerPairing {
    MeshArray<int> pairedB;  // per normal of A: the B id, INT_MAX where no corner pairs it
    int normalsOfB = 0;
    bool facesChange = false;  // some corner cannot keep A's id (or A's face is unspecified)
};
// Faces of A and B agree (and CornerNormalsFit).
CornerPairing PairCornerNormals(const Mesh& a, const Mesh& b);

// Each face corner of out gets the normalised blend of A's and B's normals at that corner, with
// pairing = PairCornerNormals(a, b); out holds A's copy with its normal faces. Corners whose pair
// is not their A id's get normals after A's, in an order that does not depend on the threads.
// A side without a usable
// normal there (no block, no normal face, id -1 or out of range) contributes its face's own normal;
// a corner neither side gives a normal stays unspecified (-1). A blend of zero length takes the
// blended face's normal, and a degenerate blended face leaves the corner unspecified.
void BlendCornerNormals(const Mesh& a, const Mesh& b, const CornerPairing& pairing, float t, Mesh& out);

// For RecomputeNormals: the corners of A's layout each range of normal ids takes from the faces of
// other blocks (HandOff.h), in the order they are added; found from A alone, once per pair.
struct RecomputePlan {
    int faces = 0, normals = 0;  // of the layout it was made for
    std::vector<int> corners;    // face * 3 + corner
    std::vector<int> rangeStart;
};
RecomputePlan PlanRecompute(const Mesh& a);

// Some quads are split otherwise: out keeps A's normal layout, each normal the normalised sum of
// the area-weighted normals of the blended faces whose corners name it, added in an order fixed
// by the counts (the same for any number of threads). A normal no usable face names, or whose sum
// is of zero length, keeps A's value. plan = PlanRecompute(a); one made for other counts is made
// anew.
void RecomputeNormals(const Mesh& a, const RecomputePlan& plan, Mesh& out);

}  // namespace korvane
