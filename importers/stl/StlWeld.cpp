#include "importers/stl/StlWeld.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace stl {

namespace {

struct Bits {
    uint32_t x, y, z;
    bool operator==(const Bits&) const = default;
};

inline Bits BitsOf(const Point3& p) {
    Bits bits;
    std::memcpy(&bits, &p, sizeof bits);
    return bits;
}

inline uint64_t Hash(const Bits& b) {
    uint64_t h = (uint64_t(b.x) | (uint64_t(b.y) << 32)) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(b.z) + (h >> 31)) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 29);
}

}  // namespace

bool Weld(Mesh& mesh, platform::Interrupter& progress, int fromPercent, int toPercent) {
    const size_t corners = mesh.verts.size();
    const int facets = static_cast<int>(corners / 3);
    mesh.setNumFaces(facets);
    // Open addressing, at most half full; slots hold merged vertex indices.
    constexpr uint32_t kEmpty = UINT32_MAX;
    const size_t capacity = std::bit_ceil(std::max<size_t>(16, 2 * corners));
    const size_t mask = capacity - 1;
    // Filling a large table takes about a tenth of the weld (its pages come from the system as
    // they are first written): it is filled in pieces with reports of its own.
    const auto slots = std::make_unique_for_overwrite<uint32_t[]>(capacity);
    const int filledPercent = fromPercent + (toPercent - fromPercent) / 10;
    constexpr size_t kFillPiece = size_t(1) << 20;
    for (size_t at = 0; at < capacity; at += kFillPiece) {
        const size_t end = std::min(capacity, at + kFillPiece);
        std::fill(slots.get() + at, slots.get() + end, kEmpty);
        if (importers::ReportPercent(progress, fromPercent + static_cast<int>((filledPercent - fromPercent) * end / capacity)))
            return false;
    }
    Point3* verts = mesh.verts.data();
    uint32_t merged = 0;
    constexpr size_t kReportEvery = size_t(1) << 16;
    for (size_t i = 0; i < corners; ++i) {
        if (i % kReportEvery == 0 &&
            importers::ReportPercent(progress, filledPercent + static_cast<int>((toPercent - filledPercent) * i / corners)))
            return false;
        const Point3 position = verts[i];
        const Bits bits = BitsOf(position);
        size_t slot = Hash(bits) & mask;
        while (slots[slot] != kEmpty && BitsOf(verts[slots[slot]]) != bits) slot = (slot + 1) & mask;
        if (slots[slot] == kEmpty) {
            verts[merged] = position;  // merged <= i: the soup is compacted in place
            slots[slot] = merged++;
        }
        Face& face = mesh.faces[i / 3];
        face.v[i % 3] = slots[slot];
        if (i % 3 == 0) {
            face.smGroup = 0;
            face.flags = EDGE_ALL;
        }
    }
    mesh.setNumVerts(static_cast<int>(merged), true);
    mesh.verts.shrink_to_fit();
    return true;
}

}  // namespace stl
