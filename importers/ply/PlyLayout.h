#pragma once
// Which element and properties of a PLY header carry the mesh: positions, normals, colours and
// texture coordinates of the vertex element, the index list of the face element.
#include <string>
#include <vector>

#include "importers/ply/PlyHeader.h"

namespace ply {

struct Layout {
    int vertexElement = -1;
    int position[3] = {-1, -1, -1};
    int normal[3] = {-1, -1, -1};  // all -1 when the file has no complete normal triple
    int color[3] = {-1, -1, -1};
    int uv[2] = {-1, -1};
    int faceElement = -1;  // -1 for a point cloud
    int faceIndices = -1;

    bool HasNormals() const { return normal[0] >= 0; }
    bool HasColors() const { return color[0] >= 0; }
    bool HasUvs() const { return uv[0] >= 0; }
};

struct LayoutResult {
    bool ok = false;
    std::string error;
    Layout layout;
};

struct Channels {
    bool normals = false;
    bool colors = false;
    bool uvs = false;
};

// One vertex as the file gives it (file axes and units, colours already in 0 ... 1): position,
// normal, colour and uv, at the slots below.
struct VertexValues {
    static constexpr int kPosition = 0, kNormal = 3, kColor = 6, kUv = 9, kCount = 11;
    float slot[kCount] = {};
};

// Per property of the vertex element: the VertexValues slot it fills (-1: none) and the factor
// that brings it there (integer colours span their type's range).
struct VertexSlots {
    std::vector<int> slot;
    std::vector<float> factor;
};
VertexSlots MapVertexProperties(const Header& header, const Layout& layout, const Channels& used);

// Fails when there is no vertex element with x, y and z, or a face element without an index list.
LayoutResult FindLayout(const Header& header);

}  // namespace ply
