#include "mesh/MatchMeshes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace korvane {

namespace {

bool SameCorners(const Face& x, const Face& y) {
    return x.v[0] == y.v[0] && x.v[1] == y.v[1] && x.v[2] == y.v[2];
}

uint64_t Edge(DWORD from, DWORD to) {
    return uint64_t(from) << 32 | to;
}

// Two triangles of one quad: the four edges around it (sorted) and the diagonal they share.
struct QuadSplit {
    std::array<uint64_t, 4> outline;
    uint64_t diagonal;
};

// Whether s and t are two triangles of one quad, as an exporter splits it: three corners each,
// exactly one edge in common, walked the opposite way by each (so both face the same way).
bool SplitOfQuad(const Face& s, const Face& t, QuadSplit& split) {
    for (const Face* f : {&s, &t})
        if (f->v[0] == f->v[1] || f->v[1] == f->v[2] || f->v[2] == f->v[0]) return false;
    int shared = 0, ks = 0, kt = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (s.v[i] == t.v[(j + 1) % 3] && s.v[(i + 1) % 3] == t.v[j]) ++shared, ks = i, kt = j;
    if (shared != 1) return false;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        if (i != ks) split.outline[n++] = Edge(s.v[i], s.v[(i + 1) % 3]);
        if (i != kt) split.outline[n++] = Edge(t.v[i], t.v[(i + 1) % 3]);
    }
    std::sort(split.outline.begin(), split.outline.end());
    const DWORD p = s.v[ks], q = s.v[(ks + 1) % 3];
    split.diagonal = Edge(std::min(p, q), std::max(p, q));
    return true;
}

// Faces f and f + 1 of A and of B split one quad along its two diagonals (an exporter that
// triangulates each frame anew). The same triangles in another order or with other first
// corners are not a split of their own: the vertices have been renumbered.
bool SplitOtherwise(const Face* a, const Face* b, int f) {
    QuadSplit splitA, splitB;
    return SplitOfQuad(a[f], a[f + 1], splitA) && SplitOfQuad(b[f], b[f + 1], splitB) &&
           splitA.outline == splitB.outline && splitA.diagonal != splitB.diagonal;
}

// Every corner of A names the same normal id as B's corner does.
bool NormalFacesAgree(const MeshNormalSpec& a, const MeshNormalSpec& b) {
    if (a.GetNumFaces() != b.GetNumFaces()) return false;
    const MeshNormalFace *x = a.GetFaceArray(), *y = b.GetFaceArray();
    for (int f = 0; f < a.GetNumFaces(); ++f)
        if (x[f].n[0] != y[f].n[0] || x[f].n[1] != y[f].n[1] || x[f].n[2] != y[f].n[2])
            return false;
    return true;
}

}  // namespace

MeshMatch MatchMeshes(const Mesh& a, const Mesh& b) {
    using Vertices = MeshMatch::Vertices;
    using Normals = MeshMatch::Normals;
    MeshMatch match;
    const auto refuse = [&match](Vertices why, int countA, int countB) {
        match.vertices = why, match.countA = countA, match.countB = countB;
        return match;
    };
    if (a.getNumVerts() != b.getNumVerts())
        return refuse(Vertices::CountsDiffer, a.getNumVerts(), b.getNumVerts());
    const int faces = a.getNumFaces();
    if (faces != b.getNumFaces()) return refuse(Vertices::FaceCountsDiffer, faces, b.getNumFaces());
    const Face *facesA = a.faces.data(), *facesB = b.faces.data();
    for (int f = 0; f < faces; ++f) {
        if (SameCorners(facesA[f], facesB[f])) continue;
        if (f + 1 < faces && SplitOtherwise(facesA, facesB, f)) {
            match.vertices = Vertices::Resplit;
            ++f;
            continue;
        }
        match.firstDiffering = f;
        return refuse(Vertices::FacesDiffer, faces, faces);
    }

    const int normalsA = SpecifiedNormalCount(a), normalsB = SpecifiedNormalCount(b);
    if (match.vertices == Vertices::Resplit)
        // Corner k of a resplit face is another vertex in B: only A's layout still holds.
        match.normals = normalsA >= 1 ? Normals::Recomputed : Normals::ById;
    else if (normalsA == normalsB && (normalsA == 0 || NormalFacesAgree(*a.GetSpecifiedNormals(),
                                                                        *b.GetSpecifiedNormals())))
        match.normals = Normals::ById;
    else
        match.normals =
            CornerNormalsFit(faces, normalsA) ? Normals::PerCorner : Normals::Recomputed;
    // What the normal blend can find once per pair, from the faces alone.
    if (match.normals == Normals::PerCorner) match.corners = PairCornerNormals(a, b);
    if (match.normals == Normals::Recomputed) match.recompute = PlanRecompute(a);
    return match;
}

std::wstring RefusalText(const MeshMatch& match) {
    const auto counts = [&match](const wchar_t* what) {
        return std::wstring(what) + L" counts differ " + std::to_wstring(match.countA) + L"/" +
               std::to_wstring(match.countB);
    };
    switch (match.vertices) {
        case MeshMatch::Vertices::CountsDiffer:
            return counts(L"vertex");
        case MeshMatch::Vertices::FaceCountsDiffer:
            return counts(L"face");
        case MeshMatch::Vertices::FacesDiffer:
            return L"faces differ from face " + std::to_wstring(match.firstDiffering);
        default:
            return {};
    }
}

}  // namespace korvane
