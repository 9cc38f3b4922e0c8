#pragma once
// Whether two meshes are one surface in two poses, so that blending vertex i of A towards vertex
// i of B means something, and how their specified normals can blend. A pass over both meshes'
// faces: found once per pair of meshes and kept with it (BlendPair.h), not once per frame.
#include <string>

#include "host/Mesh.h"
#include "mesh/BlendNormals.h"

namespace korvane {

struct MeshMatch {
    // Whether vertex i is the same point of the surface in both: Same, every face names the
    // same vertices in the same order; Resplit, and where not, two triangles split one quad along
    // its other diagonal. The others refuse: vertex counts or face counts differ (countA,
    // countB), or the faces differ from face firstDiffering on.
    enum class Vertices { Same, Resplit, CountsDiffer, FaceCountsDiffer, FacesDiffer };
    // ById: normal i towards normal i, as the counts agree and every corner names the same id
    // (or neither has normals). PerCorner: the faces agree and the corners name other ids, so
    // each corner gets its two normals' blend. Recomputed: some triangles differ, so A's normal
    // layout gets its normals from the blended positions.
    enum class Normals { ById, PerCorner, Recomputed };
    Vertices vertices = Vertices::Same;
    Normals normals = Normals::ById;
    int countA = 0, countB = 0;
    int firstDiffering = 0;
    CornerPairing corners;    // for PerCorner: which normal of B each normal of A meets
    RecomputePlan recompute;  // for Recomputed

    bool Blends() const { return vertices == Vertices::Same || vertices == Vertices::Resplit; }
};

MeshMatch MatchMeshes(const Mesh& a, const Mesh& b);

// The number of specified normals; a mesh without a block of them has none.
inline int SpecifiedNormalCount(const Mesh& m) {
    const MeshNormalSpec* n = m.GetSpecifiedNormals();
    return n ? n->GetNumNormals() : 0;
}

// Why a pair does not blend ("vertex counts differ 624/630", "faces differ from face 17", faces
// counted from 0); empty when it blends.
std::wstring RefusalText(const MeshMatch& match);

}  // namespace korvane
