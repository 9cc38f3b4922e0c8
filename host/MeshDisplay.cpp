/*
 * Drawing hands the whole mesh to the graphics window, while picking projects the vertices itself
 * and tests each triangle against the hit region in screen space.
 */
#include "host/MeshDisplay.h"

#include "host/MeshArray.h"

void RenderMesh(const Mesh& mesh, GraphicsWindow* gw, Mtl* material, int compFlags,
                int numMaterials) {
    if (!gw) return;
    gw->setMaterial(material, numMaterials);
    gw->drawMesh(mesh, compFlags);
}

int SelectMesh(const Mesh& mesh, GraphicsWindow* gw, const HitRegion* hr, bool abortOnHit, int) {
    if (!gw || !hr) return 0;
    const int numVerts = mesh.getNumVerts();
    // Each vertex is shared by several faces: project them all once.
    MeshArray<Point3> screen(static_cast<size_t>(numVerts));
    // The array starts uninitialised, so this call has to fill all numVerts entries before the
    // loop reads them.
    gw->transPoints(numVerts, mesh.verts.data(), screen.data());
    int hits = 0;
    for (const Face& face : mesh.faces) {
        // A face with an index past the vertices is skipped, because it would read outside screen.
        if (face.v[0] >= DWORD(numVerts) || face.v[1] >= DWORD(numVerts) ||
            face.v[2] >= DWORD(numVerts))
            continue;
        const Point3& a = screen[face.v[0]];
        const Point3& b = screen[face.v[1]];
        const Point3& c = screen[face.v[2]];
        // Faces behind the camera are not on screen.
        if (a.z <= 0 || b.z <= 0 || c.z <= 0) continue;
        if (!HitTriangle(*hr, a, b, c)) continue;
        ++hits;
        if (abortOnHit) break;
    }
    return hits;
}
