#pragma once
// Writes STL facets into a host mesh sized once: facet t owns vertices 3t ... 3t + 2 and, with
// normals, normal t on all three corners. Set may run on many threads for distinct facets.
#include <cstdint>

#include "host/Mesh.h"
#include "importers/common/ImportOptions.h"

namespace stl {

class MeshWriter {
public:
    // normals: give the mesh specified facet normals. faces: write the faces too (not when
    // they are made by welding afterwards).
    MeshWriter(Mesh& mesh, const importers::ImportOptions& options, bool normals, bool faces)
        : mesh(mesh), options(options), withNormals(normals), withFaces(faces) {}

    void Size(int facets) {
        mesh.setNumVerts(3 * facets);
        positions = mesh.verts.data();
        if (withFaces) {
            mesh.setNumFaces(facets);
            faces = mesh.faces.data();
        }
        if (withNormals) {
            MeshNormalSpec* normalSpec = mesh.SpecifyNormals();
            normalSpec->SetNumNormals(facets);
            normalSpec->SetNumFaces(facets);
            normals = normalSpec->GetNormalArray();
            normalFaces = normalSpec->GetFaceArray();
        }
    }

    // normal and the three corners v as the file gives them. A zero normal (some writers
    // leave them all zero) is replaced by the facet's own.
    void Set(int64_t t, const Point3& normal, const Point3 (&v)[3]) {
        for (int c = 0; c < 3; ++c) positions[3 * t + c] = options.ToHostPosition(v[c]);
        if (faces) {
            Face& f = faces[t];
            const DWORD first = static_cast<DWORD>(3 * t);
            f.v[0] = first;
            f.v[1] = first + 1;
            f.v[2] = first + 2;
            f.smGroup = 0;  // facets are flat
            f.flags = EDGE_ALL;
        }
        if (normals) {
            const Point3 n = normal == Point3() ? CrossProd(v[1] - v[0], v[2] - v[0]).Normalize() : normal;
            normals[t] = options.ToHostNormal(n);
            MeshNormalFace& nf = normalFaces[t];
            const int32_t id = static_cast<int32_t>(t);
            nf.n[0] = nf.n[1] = nf.n[2] = id;
            nf.flags = MeshNormalFace::kSpecified;
        }
    }

private:
    Mesh& mesh;
    const importers::ImportOptions& options;
    bool withNormals, withFaces;
    Point3* positions = nullptr;
    Face* faces = nullptr;
    Point3* normals = nullptr;
    MeshNormalFace* normalFaces = nullptr;
};

}  // namespace stl
