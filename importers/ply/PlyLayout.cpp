/*
 * Decides which header entries feed the mesh, and how each vertex property reaches its slot.
 * FindLayout runs on the header and records element and property indices; MapVertexProperties
 * later inverts them into one slot and factor per property, so a reader can go through a record in
 * file order.
 */
#include "importers/ply/PlyLayout.h"

namespace ply {

namespace {

// All names found as scalar properties, or none of them.
template <int N>
bool FindAll(const Element& element, const char* const (&names)[N], int (&out)[N]) {
    // Collected apart from out, so an incomplete set leaves the caller's -1 entries alone;
    // Layout's Has methods test just the first entry and rely on this.
    int found[N];
    for (int i = 0; i < N; ++i) {
        found[i] = element.Find(names[i]);
        if (found[i] < 0 || element.properties[found[i]].isList) return false;
    }
    for (int i = 0; i < N; ++i) out[i] = found[i];
    return true;
}

// Texture coordinate pairs in the spellings writers use, first match wins.
constexpr const char* kUvNames[][2] = {{"u", "v"}, {"s", "t"}, {"texture_u", "texture_v"}, {"texture_s", "texture_t"}};

// The largest value of an integer type; float colours are taken as they are, with range 1.
float ColorRange(Type type) {
    switch (type) {
        case Type::Int8: return 127.0f;
        case Type::UInt8: return 255.0f;
        case Type::Int16: return 32767.0f;
        case Type::UInt16: return 65535.0f;
        case Type::Int32: return 2147483647.0f;
        case Type::UInt32: return 4294967295.0f;
        default: return 1.0f;
    }
}

}  // namespace

VertexSlots MapVertexProperties(const Header& header, const Layout& layout, const Channels& used) {
    using V = VertexValues;
    const Element& vertex = header.elements[layout.vertexElement];
    VertexSlots map{std::vector<int>(vertex.properties.size(), -1), std::vector<float>(vertex.properties.size(), 1.0f)};
    for (int i = 0; i < 3; ++i) {
        map.slot[layout.position[i]] = V::kPosition + i;
        // A channel may be marked used only if the layout has it, since its indices are otherwise
        // -1 and would fall outside the vector.
        if (used.normals) map.slot[layout.normal[i]] = V::kNormal + i;
        if (used.colors) {
            map.slot[layout.color[i]] = V::kColor + i;
            map.factor[layout.color[i]] = 1.0f / ColorRange(vertex.properties[layout.color[i]].type);
        }
    }
    if (used.uvs) {
        map.slot[layout.uv[0]] = V::kUv;
        map.slot[layout.uv[1]] = V::kUv + 1;
    }
    return map;
}

LayoutResult FindLayout(const Header& header) {
    LayoutResult result;
    Layout& layout = result.layout;
    for (size_t e = 0; e < header.elements.size(); ++e) {
        const Element& element = header.elements[e];
        // Only the first element of each name counts; later ones are ignored.
        if (element.name == "vertex" && layout.vertexElement < 0) {
            layout.vertexElement = static_cast<int>(e);
            if (!FindAll(element, {"x", "y", "z"}, layout.position)) {
                result.error = "the vertex element has no x, y and z";
                return result;
            }
            // Normals, colours and uvs are optional, so these results are dropped and the indices
            // stay -1.
            FindAll(element, {"nx", "ny", "nz"}, layout.normal);
            FindAll(element, {"red", "green", "blue"}, layout.color);
            for (const auto& names : kUvNames)
                if (FindAll(element, names, layout.uv)) break;
        } else if (element.name == "face" && layout.faceElement < 0) {
            layout.faceElement = static_cast<int>(e);
            int indices = element.Find("vertex_indices");
            if (indices < 0) indices = element.Find("vertex_index");
            if (indices < 0 || !element.properties[indices].isList || !IsInteger(element.properties[indices].type)) {
                result.error = "the face element has no vertex_indices list";
                return result;
            }
            layout.faceIndices = indices;
        }
    }
    // Checked after the loop, because the vertex element may follow the face element.
    if (layout.vertexElement < 0) {
        result.error = "the file has no vertex element";
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace ply
