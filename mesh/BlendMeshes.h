#pragma once
// The sub-frame blend of two meshes of one topology: positions, specified normals, colour
// channels and map channels move from A towards B. Pure functions on meshes; the loops run on
// the thread pool.
#include "host/Mesh.h"

// out becomes A blended towards B at t (0: A, 1: B). False, with out untouched, when the vertex
// or specified-normal counts differ; faces, channels and colours do not decide.
bool BlendMeshes(const Mesh& a, const Mesh& b, float t, Mesh& out);

// One colour channel of out (vertex colours 0, MAP_SHADING or MAP_ALPHA) blended towards B's at
// t; a side without colours counts as white and results are clamped to [0, 1]. Other channels
// are left alone.
void BlendColorChannel(Mesh& out, const Mesh& b, int channel, float t);
