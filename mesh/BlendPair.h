#pragma once
// The matches of the last few pairs of meshes blended, each kept while its two meshes are the
// ones it was found for: their topology stamps say so (unique in the process and renewed by
// every change of faces or maps), so a pair the cache holds is matched once however many frames
// blend it, also when playback goes back and forth between neighbouring pairs. One thread.
#include <array>
#include <cstdint>

#include "mesh/MatchMeshes.h"

namespace korvane {

class BlendPair {
public:
    // The match of a and b; matchedAnew tells whether it was found now rather than kept.
    const MeshMatch& Match(const Mesh& a, const Mesh& b, bool& matchedAnew);
    // The match Match gave last.
    const MeshMatch& Last() const { return kept[last].match; }

private:
    struct Kept {
        uint64_t stampA = 0, stampB = 0;  // stamps start at 1: none yet
        int vertsA = 0, vertsB = 0;       // vertex counts change with the geometry's stamp only
        MeshMatch match;
    };
    static constexpr int kPairs = 4;
    std::array<Kept, kPairs> kept;
    int last = 0;
};

}  // namespace korvane
