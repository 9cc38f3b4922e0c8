/*
 * Finds a pair's match by stamps and vertex counts, running MatchMeshes only on a miss.
 */
#include "mesh/BlendPair.h"

namespace korvane {

const MeshMatch& BlendPair::Match(const Mesh& a, const Mesh& b, bool& matchedAnew) {
    matchedAnew = false;
    for (int i = 0; i < kPairs; ++i) {
        const Kept& k = kept[i];
        if (k.stampA == a.TopoStamp() && k.stampB == b.TopoStamp() && k.vertsA == a.getNumVerts() &&
            k.vertsB == b.getNumVerts()) {
            last = i;
            return k.match;
        }
    }
    matchedAnew = true;
    // Counts on from the slot last used, hit or new: after a hit in slot 3, slot 0 is overwritten.
    last = (last + 1) % kPairs;  // the kept pairs give way in turn
    kept[last] = {a.TopoStamp(), b.TopoStamp(), a.getNumVerts(), b.getNumVerts(),
                  MatchMeshes(a, b)};
    return kept[last].match;
}

}  // namespace korvane
