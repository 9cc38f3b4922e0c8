#include "host/MeshDisplay.h"

void RenderMesh(const Mesh& mesh, GraphicsWindow* gw, Mtl* material, int compFlags,
                int numMaterials) {
    if (!gw) return;
    gw->setMaterial(material, numMaterials);
    gw->drawMesh(mesh, compFlags);
}

int SelectMesh(const Mesh& mesh, GraphicsWindow* gw, const HitRegion* hr, bool abortOnHit, int) {
    if (!gw || !hr) return 0;
    const int numVerts = mesh.getNumVerts();
    int hits = 0;
    for (const Face& face : mesh.faces) {
        if (face.v[0] >= DWORD(numVerts) || face.v[1] >= DWORD(numVerts) ||
            face.v[2] >= DWORD(numVerts))
            continue;
        const Point3 a = gw->transPoint(mesh.verts[face.v[0]]);
        const Point3 b = gw->transPoint(mesh.verts[face.v[1]]);
        const Point3 c = gw->transPoint(mesh.verts[face.v[2]]);
        // Faces behind the camera are not on screen.
        if (a.z <= 0 || b.z <= 0 || c.z <= 0) continue;
        if (!HitTriangle(*hr, a, b, c)) continue;
        ++hits;
        if (abortOnHit) break;
    }
    return hits;
}
