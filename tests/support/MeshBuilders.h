#pragma once
// Small meshes for the blend and correction tests: every attribute set to a known value.
#include <cstdint>
#include <utility>

#include "host/Mesh.h"

// verts vertices at (base + i, 2 base + i, 3 base + i) and faces faces over them.
inline Mesh TestMesh(int verts, int faces, float base = 0.0f) {
    Mesh m;
    m.setNumVerts(verts);
    for (int i = 0; i < verts; ++i) m.verts[i] = Point3(base + i, 2 * base + i, 3 * base + i);
    m.setNumFaces(faces);
    for (int f = 0; f < faces; ++f) m.faces[f].setVerts(f % verts, (f + 1) % verts, (f + 2) % verts);
    return m;
}

// count specified normals, all equal to value, one normal face per face.
inline void AddNormals(Mesh& m, int count, Point3 value) {
    MeshNormalSpec* normals = m.SpecifyNormals();
    normals->SetNumNormals(count);
    for (int i = 0; i < count; ++i) normals->Normal(i) = value;
    normals->SetNumFaces(m.getNumFaces());
    for (int f = 0; f < m.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k) normals->Face(f).SetNormalID(k, count ? f % count : -1);
}

// Channel c with count map vertices, all equal to value, and one map face per face.
inline void AddChannel(Mesh& m, int c, int count, Point3 value) {
    m.setMapSupport(c, true);
    m.setNumMapVerts(c, count);
    for (int i = 0; i < count; ++i) m.mapVerts(c)[i] = value;
    m.setNumMapFaces(c, m.getNumFaces());
    for (int f = 0; f < m.getNumFaces(); ++f) {
        const DWORD v = count ? DWORD(f % count) : 0;
        m.mapFaces(c)[f].setTVerts(v, (v + 1) % DWORD(count ? count : 1), v);
    }
}

// Faces f and f + 1 of a and b become the two triangles of one quad w x y z, split along one
// diagonal in a and along the other in b, as exporters that triangulate each frame anew write.
inline void SplitQuadBothWays(Mesh& a, Mesh& b, int f, DWORD w, DWORD x, DWORD y, DWORD z) {
    a.faces[f].setVerts(w, x, y), a.faces[f + 1].setVerts(w, y, z);
    b.faces[f].setVerts(w, x, z), b.faces[f + 1].setVerts(x, y, z);
}

// A number from 0 to n - 1 that looks random and is the same on every run.
inline int Pick(uint32_t& state, int n) {
    state = state * 1664525u + 1013904223u;
    return int((state >> 8) % uint32_t(n));
}

// Two meshes with the same vertices and faces whose corners name every kind of normal id: valid
// ids in no order (often several B ids for one A id), -1, ids out of range, opposite normals
// (zero-length blends at 0.5); B has normal faces for all but the last 5 % of the faces, and
// some faces are degenerate.
inline std::pair<Mesh, Mesh> MixedCornerPair(int verts, int faces, int normalsA, int normalsB) {
    Mesh a = TestMesh(verts, faces, 0.0f), b = TestMesh(verts, faces, 0.5f);
    uint32_t state = 7;
    for (int i = 0; i < verts; ++i) {
        a.verts[i] = Point3(float(Pick(state, 50)), float(Pick(state, 50)), float(Pick(state, 50)));
        b.verts[i] = a.verts[i] + Point3(0.5f, -0.25f, float(Pick(state, 3)));
    }
    for (int f = 0; f < faces; ++f) {
        const DWORD v0 = DWORD(Pick(state, verts)), v1 = DWORD(Pick(state, verts));
        const DWORD v2 = f % 97 == 0 ? v0 : DWORD(Pick(state, verts));  // some degenerate
        a.faces[f].setVerts(v0, v1, v2), b.faces[f].setVerts(v0, v1, v2);
    }
    const Point3 directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 0.6f, 0.8f}, {-1, 0, 0}};
    auto addNormals = [&](Mesh& m, int count, int normalFaces) {
        MeshNormalSpec* normalSpec = m.SpecifyNormals();
        normalSpec->SetNumNormals(count);
        for (int i = 0; i < count; ++i) normalSpec->Normal(i) = directions[Pick(state, 5)];
        normalSpec->SetNumFaces(normalFaces);
        for (int f = 0; f < normalFaces; ++f)
            for (int k = 0; k < 3; ++k) {
                const int roll = Pick(state, 20);
                const int id = roll == 0   ? -1
                               : roll == 1 ? count + Pick(state, 3)
                                           : Pick(state, count);
                normalSpec->Face(f).SetNormalID(k, id);
            }
        for (int f = 0; f < normalFaces; ++f) normalSpec->Face(f).flags = MeshNormalFace::kSpecified;
    };
    addNormals(a, normalsA, faces);
    addNormals(b, normalsB, faces - faces / 20);
    return {std::move(a), std::move(b)};
}
