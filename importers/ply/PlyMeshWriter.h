#pragma once
// Writes PLY vertices and triangles into a host mesh whose arrays are sized once. Every channel
// shares the vertex indexing, so a triangle's corners index positions, normals, colours and UVs
// alike. Sizing runs on the calling thread; Set* may run on many threads for distinct indices.
#include <array>
#include <cstdint>
#include <vector>

#include "host/Mesh.h"
#include "importers/common/ImportOptions.h"
#include "importers/common/PolygonTriangulator.h"
#include "importers/ply/PlyLayout.h"

namespace ply {

// What splitting polygons needs, one per thread.
struct PolygonScratch {
    static constexpr uint32_t kFew = 8;  // corners held without sizing an array
    std::array<Point3, kFew> few;
    importers::PolygonTriangulator triangulator;
    std::vector<Point3> positions;
    std::vector<uint32_t> corners;
};

class MeshWriter {
public:
    MeshWriter(Mesh& mesh, Channels channels, const importers::ImportOptions& options)
        : mesh(mesh), channels(channels), options(options) {}

    void SizeVertices(int count) {
        mesh.setNumVerts(count);
        positions = mesh.verts.data();
        if (channels.normals) {
            MeshNormalSpec* normalSpec = mesh.SpecifyNormals();
            normalSpec->SetNumNormals(count);
            normals = normalSpec->GetNormalArray();
        }
        if (channels.colors) {
            mesh.setNumVertCol(count);
            colors = mesh.vertCol();
        }
        if (channels.uvs) {
            mesh.setNumTVerts(count);
            uvs = mesh.mapVerts(1);
        }
    }

    void SizeFaces(int count) {
        mesh.setNumFaces(count);
        faces = mesh.faces.data();
        if (channels.normals) {
            MeshNormalSpec* normalSpec = mesh.GetSpecifiedNormals();
            normalSpec->SetNumFaces(count);
            normalFaces = normalSpec->GetFaceArray();
        }
        if (channels.colors) {
            mesh.setNumVCFaces(count);
            colorFaces = mesh.vcFace();
        }
        if (channels.uvs) {
            mesh.setNumTVFaces(count);
            uvFaces = mesh.mapFaces(1);
        }
    }

    const Channels& Used() const { return channels; }

    void SetVertex(int64_t i, const VertexValues& values) {
        const float* v = values.slot;
        using V = VertexValues;
        positions[i] = options.ToHostPosition({v[V::kPosition], v[V::kPosition + 1], v[V::kPosition + 2]});
        if (normals) normals[i] = options.ToHostNormal({v[V::kNormal], v[V::kNormal + 1], v[V::kNormal + 2]});
        if (colors) colors[i] = {v[V::kColor], v[V::kColor + 1], v[V::kColor + 2]};
        if (uvs) uvs[i] = {v[V::kUv], v[V::kUv + 1], 0.0f};
    }

    // One triangle of a fan: corner k of a polygon of n corners, split from corner 0.
    void SetFanTriangle(int64_t face, uint32_t a, uint32_t b, uint32_t c, uint32_t k, uint32_t n) {
        SetTriangle(face, a, b, c, FanEdges(k, n));
    }
    // Only the polygon's outline is visible, not the diagonals of the fan.
    static uint32_t FanEdges(uint32_t k, uint32_t n) { return (k == 1 ? EDGE_A : 0) | EDGE_B | (k + 2 == n ? EDGE_C : 0); }

    // The n - 2 triangles of a polygon from face on, inside its outline (a convex one as the fan
    // around corner 0). Every vertex it names must be in place.
    void SetPolygon(int64_t face, const uint32_t* corners, uint32_t n, PolygonScratch& scratch) {
        Point3* corner = scratch.few.data();  // most polygons: no array to size
        if (n > PolygonScratch::kFew) {
            scratch.positions.resize(n);
            corner = scratch.positions.data();
        }
        for (uint32_t k = 0; k < n; ++k) corner[k] = positions[corners[k]];
        if (!scratch.triangulator.Triangulate({corner, n})) {
            for (uint32_t k = 1; k + 1 < n; ++k) SetFanTriangle(face++, corners[0], corners[k], corners[k + 1], k, n);
            return;
        }
        for (const importers::PolygonTriangulator::Triangle& t : scratch.triangulator.Triangles())
            SetTriangle(face++, corners[t.corner[0]], corners[t.corner[1]], corners[t.corner[2]],
                        importers::PolygonTriangulator::OutlineEdges(t, n));
    }

    void SetTriangle(int64_t face, uint32_t a, uint32_t b, uint32_t c, uint32_t edges) {
        Face& f = faces[face];
        f.v[0] = a;
        f.v[1] = b;
        f.v[2] = c;
        f.smGroup = 1;
        f.flags = edges;
        if (normalFaces) {
            MeshNormalFace& nf = normalFaces[face];
            nf.n[0] = static_cast<int32_t>(a);
            nf.n[1] = static_cast<int32_t>(b);
            nf.n[2] = static_cast<int32_t>(c);
            nf.flags = MeshNormalFace::kSpecified;
        }
        if (colorFaces) colorFaces[face] = TVFace{{a, b, c}};
        if (uvFaces) uvFaces[face] = TVFace{{a, b, c}};
    }

private:
    Mesh& mesh;
    Channels channels;
    const importers::ImportOptions& options;
    Point3* positions = nullptr;
    Point3* normals = nullptr;
    VertColor* colors = nullptr;
    UVVert* uvs = nullptr;
    Face* faces = nullptr;
    MeshNormalFace* normalFaces = nullptr;
    TVFace* colorFaces = nullptr;
    TVFace* uvFaces = nullptr;
};

}  // namespace ply
