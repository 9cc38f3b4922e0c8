/*
 * Compares vertices and faces first, then each map channel, then the specified normals, and stops
 * at the first difference. Sizes are checked before contents, so memcmp stays within both arrays.
 */
#pragma once
// Byte-wise comparison of two meshes: a blend or correction that must leave a mesh as it was
// leaves every bit of it.
#include <cstring>

#include "host/Mesh.h"

// Comparing bits is stricter than comparing floats: 0.0f and -0.0f differ, yet a NaN equals its
// own copy.
template <class Array>
bool SameBytes(const Array& a, const Array& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

inline bool SameChannel(const Mesh& a, const Mesh& b, int c) {
    const int n = a.getNumMapVerts(c), f = a.getNumMapFaces(c);
    if (n != b.getNumMapVerts(c) || f != b.getNumMapFaces(c) || a.mapSupport(c) != b.mapSupport(c)) return false;
    return (n == 0 || std::memcmp(a.mapVerts(c), b.mapVerts(c), n * sizeof(UVVert)) == 0) &&
           (f == 0 || std::memcmp(a.mapFaces(c), b.mapFaces(c), f * sizeof(TVFace)) == 0);
}

inline bool SameMesh(const Mesh& a, const Mesh& b) {
    if (!SameBytes(a.verts, b.verts) || !SameBytes(a.faces, b.faces)) return false;
    // Hidden channels have negative numbers, so the loop starts below zero.
    for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c)
        if (!SameChannel(a, b, c)) return false;
    const MeshNormalSpec* na = a.GetSpecifiedNormals();
    const MeshNormalSpec* nb = b.GetSpecifiedNormals();
    // Two meshes without specified normals match; if just one has them, they differ.
    if (!na || !nb) return !na && !nb;
    return SameBytes(na->normals, nb->normals) && SameBytes(na->faces, nb->faces);
}
