#pragma once
// The sub-frame blend of two meshes with the same vertices: positions, specified normals, colour
// channels and map channels move from A towards B. Pure functions on meshes; the loops run on
// the thread pool.
#include "host/Mesh.h"
#include "mesh/MatchMeshes.h"
#include "values/BlendResult.h"

namespace korvane {

// out (which may be A or B) becomes A blended towards B at t (0: A, 1: B), with the normals as
// match (MatchMeshes of A and B) says; Refused, with out untouched, when the pair does not blend.
BlendResult BlendMeshes(const Mesh& a, const Mesh& b, const MeshMatch& match, float t, Mesh& out);

// The same for a pair blended once: it is matched first.
BlendResult BlendMeshes(const Mesh& a, const Mesh& b, float t, Mesh& out);

// One colour channel of out (vertex colours 0, MAP_SHADING or MAP_ALPHA): A's blended towards B's
// at t; a side without colours counts as white and results are clamped to [0, 1]. out holds A's
// copy, whose colours of the channel may be unfilled where this blends them. Other channels are
// left alone.
void BlendColorChannel(const Mesh& a, const Mesh& b, int channel, float t, Mesh& out);

}  // namespace korvane
