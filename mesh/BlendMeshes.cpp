#include "mesh/BlendMeshes.h"

#include <algorithm>
#include <cstddef>

#include <tbb/blocked_range.h>

#include "mesh/BlendNormals.h"
#include "mesh/ParallelLoops.h"

namespace korvane {

namespace {

inline Point3 Blend(const Point3& d, const Point3& s, float t) { return d * (1.0f - t) + s * t; }

// As a branch-free select, so that the colour loop vectorises; NaN becomes 0.
inline float ClampUnit(float v) {
    v = v > 1.0f ? 1.0f : v;
    return v > 0.0f ? v : 0.0f;
}

// Each body writes element i of the output from element i of A and of B; the output's copy of A
// leaves those elements unfilled, so each is written once.
struct SetMeshVertsOp {
    Mesh& dest;
    const Mesh& a;
    const Mesh& b;
    float t;
    void operator()(const tbb::blocked_range<int>& r) const {
        for (int i = r.begin(); i != r.end(); ++i) dest.verts[i] = Blend(a.verts[i], b.verts[i], t);
    }
};

// Normals and map vertices share the three-float blend.
struct SetMeshNormalsOp {
    Point3* dest;
    const Point3* a;
    const Point3* b;
    float t;
    void operator()(const tbb::blocked_range<int>& r) const {
        for (int i = r.begin(); i != r.end(); ++i) dest[i] = Blend(a[i], b[i], t);
    }
};

// Colours begin to end of a and b (floats; null for a side without colours, which counts as
// white) blended into to, one loop per case so that each vectorises. Not inlined: in the loop
// bodies of the pool's tasks the vectoriser gives up on them.
[[gnu::noinline]] void BlendColorFloats(float* to, const float* a, const float* b, ptrdiff_t begin,
                                        ptrdiff_t end, float t) {
    const float keep = 1.0f - t;
    if (a && b)
        for (ptrdiff_t j = begin; j != end; ++j) to[j] = ClampUnit(a[j] * keep + b[j] * t);
    else if (a)
        for (ptrdiff_t j = begin; j != end; ++j) to[j] = ClampUnit(a[j] * keep + t);
    else
        for (ptrdiff_t j = begin; j != end; ++j) to[j] = ClampUnit(keep + b[j] * t);
}

// Channel 0 (the vertex colours) and the map channels -1 and -2 alike: a, b null for a side
// without colours.
struct SetVtxColorChannelOp {
    Point3* dest;
    const Point3* a;
    const Point3* b;
    float t;
    void operator()(const tbb::blocked_range<int>& r) const {
        BlendColorFloats(&dest->x, a ? &a->x : nullptr, b ? &b->x : nullptr, 3 * ptrdiff_t(r.begin()),
                         3 * ptrdiff_t(r.end()), t);
    }
};

bool IsColorChannel(int c) { return c == VERTEX_COLOR_CHANNEL || c == MAP_SHADING || c == MAP_ALPHA; }

// Whether the blend writes every colour of A's channel c (so the copy of A can leave them).
bool BlendsColorsOfA(const Mesh& a, const Mesh& b, int c) {
    const int nA = a.getNumMapVerts(c), nB = b.getNumMapVerts(c);
    return nA != 0 && (nB == 0 || nB == nA);
}

// Whether map channel c (1 to 99) blends: A has map vertices and B the same number.
bool BlendsMapChannel(const Mesh& a, const Mesh& b, int c) {
    const int count = a.getNumMapVerts(c);
    return count >= 1 && count == b.getNumMapVerts(c);
}

using NormalBlend = MeshMatch::Normals;

// out's specified normals as match says, with out's positions blended.
BlendResult BlendNormalsOf(const Mesh& a, const Mesh& b, const MeshMatch& match, float t, Mesh& out) {
    switch (match.normals) {
        case NormalBlend::ById:
            if (const int normalsOfA = SpecifiedNormalCount(a); normalsOfA >= 1)
                ParallelFor(normalsOfA, SetMeshNormalsOp{out.GetSpecifiedNormals()->GetNormalArray(),
                                                         a.GetSpecifiedNormals()->GetNormalArray(),
                                                         b.GetSpecifiedNormals()->GetNormalArray(), t});
            return BlendResult::Blended;
        case NormalBlend::PerCorner:
            BlendCornerNormals(a, b, match.corners, t, out);
            return BlendResult::NormalsPerCorner;
        case NormalBlend::Recomputed:
            RecomputeNormals(a, match.recompute, out);
            return BlendResult::NormalsRecomputed;
    }
    return BlendResult::Blended;
}

// out's colour and map channels.
void BlendChannels(const Mesh& a, const Mesh& b, float t, Mesh& out) {
    BlendColorChannel(a, b, VERTEX_COLOR_CHANNEL, t, out);
    BlendColorChannel(a, b, MAP_SHADING, t, out);
    BlendColorChannel(a, b, MAP_ALPHA, t, out);

    // Only channels both meshes have can blend.
    const int channelsEnd = std::min(a.MapChannelsEnd(), b.MapChannelsEnd());
    for (int c = 1; c < channelsEnd; ++c)
        if (BlendsMapChannel(a, b, c))
            ParallelFor(a.getNumMapVerts(c), SetMeshNormalsOp{out.mapVerts(c), a.mapVerts(c), b.mapVerts(c), t});
}

}  // namespace

BlendResult BlendMeshes(const Mesh& a, const Mesh& b, float t, Mesh& out) {
    return BlendMeshes(a, b, MatchMeshes(a, b), t, out);
}

BlendResult BlendMeshes(const Mesh& a, const Mesh& b, const MeshMatch& match, float t, Mesh& out) {
    // The counts again, as they cost nothing: a match of other meshes must not send a loop past
    // an array.
    const int normalsOfA = SpecifiedNormalCount(a);
    const NormalBlend normalBlend = match.normals;
    if (!match.Blends() || a.getNumVerts() != b.getNumVerts() || a.getNumFaces() != b.getNumFaces() ||
        (normalBlend == NormalBlend::ById && normalsOfA > SpecifiedNormalCount(b)) ||
        (normalBlend == NormalBlend::PerCorner && (match.corners.pairedB.size() != size_t(normalsOfA) ||
                                                   match.corners.normalsOfB != SpecifiedNormalCount(b))))
        return BlendResult::Refused;
    if (&out == &a || &out == &b) {  // the loops read A and B while they write out
        Mesh blended;
        const BlendResult result = BlendMeshes(a, b, match, t, blended);
        out = std::move(blended);
        return result;
    }

    // Copy only what the blend keeps of A.
    UnfilledArrays unfilled;
    unfilled.verts = unfilled.normals = true;  // every way of blending writes all of them
    // Recomputing copies A's faces and normal faces itself, on the pass that reads them.
    unfilled.faces = normalBlend == NormalBlend::Recomputed && normalsOfA >= 1;
    unfilled.normalFaces = unfilled.faces;
    // A's channels past its last hold no map vertices, which leaves their bits clear.
    for (int c = -NUM_HIDDENMAPS; c < a.MapChannelsEnd(); ++c)
        unfilled.mapVerts[c + NUM_HIDDENMAPS] =
            IsColorChannel(c) ? BlendsColorsOfA(a, b, c) : BlendsMapChannel(a, b, c);
    out.CopyUnfilled(a, unfilled);

    // The positions and normals (which may read the blended positions) beside the other
    // channels, which write other arrays.
    BlendResult result = BlendResult::Blended;
    ParallelPair(
        out.getNumVerts(),
        [&] {
            ParallelFor(out.getNumVerts(), SetMeshVertsOp{out, a, b, t});
            result = BlendNormalsOf(a, b, match, t, out);
        },
        [&] { BlendChannels(a, b, t, out); });
    out.InvalidateTopologyCache();
    return result;
}

void BlendColorChannel(const Mesh& a, const Mesh& b, int c, float t, Mesh& out) {
    if (!IsColorChannel(c)) return;
    const int nA = a.getNumMapVerts(c);
    const int nB = b.getNumMapVerts(c);
    if (nA == 0 && nB != 0) {
        // Give the output B's colour faces; they must cover every face of the output.
        const int faces = out.getNumFaces();
        if (b.getNumMapFaces(c) < faces) return;
        if (c == VERTEX_COLOR_CHANNEL) {
            out.setNumVertCol(nB);
            out.setNumVCFaces(faces, false, 0);
        } else {
            out.setNumMapVerts(c, nB, false);
            out.setNumMapFaces(c, faces, false, 0);
        }
        std::copy_n(b.mapFaces(c), faces, out.mapFaces(c));
    }
    if (nA + nB < 1) return;
    // Both carry colours with different counts: no common elements to blend, A's stay.
    if (!BlendsColorsOfA(a, b, c) && nA != 0) return;
    ParallelFor(std::max(nA, nB), SetVtxColorChannelOp{out.mapVerts(c), a.mapVerts(c), b.mapVerts(c), t});
}

}  // namespace korvane
