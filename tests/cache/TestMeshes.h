#pragma once
// Meshes for the cache tests, made without an importer.
#include "host/Mesh.h"

// A mesh of n vertices at (i, 2i, 3i) + offset and n - 2 faces.
inline Mesh* MakeMesh(int n, float offset = 0.0f) {
    auto* m = new Mesh();
    m->setNumVerts(n);
    for (int i = 0; i < n; ++i) m->verts[i] = Point3(i + offset, 2.0f * i, 3.0f * i);
    m->setNumFaces(n > 2 ? n - 2 : 0);
    for (int i = 0; i + 2 < n; ++i) {
        m->faces[i].setVerts(i, i + 1, i + 2);
        m->faces[i].setSmGroup(1);
        m->faces[i].flags = EDGE_ALL;
    }
    return m;
}
