#pragma once
// Small meshes for the blend and correction tests: every attribute set to a known value.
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
