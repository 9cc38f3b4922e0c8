#include "mesh/BlendMeshes.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "mesh/BlendNormals.h"

namespace {

inline Point3 Blend(const Point3& d, const Point3& s, float t) { return d * (1.0f - t) + s * t; }

inline Point3 Clamp01(Point3 p) {
    for (int k = 0; k < 3; ++k) {
        if (p[k] > 1.0f) p[k] = 1.0f;
        if (!(p[k] > 0.0f)) p[k] = 0.0f;
    }
    return p;
}

// The colour rule: a side without colours counts as white.
inline Point3 BlendColor(const Point3* d, const Point3* s, int i, bool dHas, bool sHas, float t) {
    const Point3 white(1.0f, 1.0f, 1.0f);
    const Point3 from = dHas ? d[i] : white;
    const Point3 to = sHas ? s[i] : white;
    return Clamp01(Blend(from, to, t));
}

template <class Body>
void ParallelFor(int count, const Body& body) {
    // A small mesh is blended sooner than the workers wake (and spin) for it.
    if (count < 4096) return body(tbb::blocked_range<int>(0, count, 1));
    tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), body, tbb::auto_partitioner());
}

struct SetMeshVertsOp {
    Mesh& dest;
    const Mesh& source;
    float t;
    void operator()(const tbb::blocked_range<int>& r) const {
        for (int i = r.begin(); i != r.end(); ++i) dest.verts[i] = Blend(dest.verts[i], source.verts[i], t);
    }
};

// Normals and map vertices share the three-float blend.
struct SetMeshNormalsOp {
    Point3* dest;
    const Point3* source;
    float t;
    void operator()(const tbb::blocked_range<int>& r) const {
        for (int i = r.begin(); i != r.end(); ++i) dest[i] = Blend(dest[i], source[i], t);
    }
};

struct SetMeshVtxColorChannelOp {
    Mesh& dest;
    const Mesh& source;
    bool destHasColors, sourceHasColors;
    float t;
    void operator()(const tbb::blocked_range<int>& r) const {
        Point3* d = dest.vertCol();
        const Point3* s = source.mapVerts(VERTEX_COLOR_CHANNEL);
        for (int i = r.begin(); i != r.end(); ++i) d[i] = BlendColor(d, s, i, destHasColors, sourceHasColors, t);
    }
};

struct SetVtxColorChannelOp {
    Mesh& dest;
    const Mesh& source;
    int channel;
    bool destHasColors, sourceHasColors;
    float t;
    void operator()(const tbb::blocked_range<int>& r) const {
        Point3* d = dest.mapVerts(channel);
        const Point3* s = source.mapVerts(channel);
        for (int i = r.begin(); i != r.end(); ++i) d[i] = BlendColor(d, s, i, destHasColors, sourceHasColors, t);
    }
};

int NormalCount(const Mesh& m) {
    const MeshNormalSpec* n = m.GetSpecifiedNormals();
    return n ? n->GetNumNormals() : 0;
}

}  // namespace

BlendResult BlendMeshes(const Mesh& a, const Mesh& b, float t, Mesh& out) {
    if (a.getNumVerts() != b.getNumVerts()) return BlendResult::Refused;
    out = a;

    ParallelFor(out.getNumVerts(), SetMeshVertsOp{out, b, t});

    BlendResult result = BlendResult::Blended;
    if (NormalCount(a) == NormalCount(b)) {
        MeshNormalSpec* normals = out.GetSpecifiedNormals();
        const MeshNormalSpec* sourceNormals = b.GetSpecifiedNormals();
        if (normals && sourceNormals && normals->GetNumNormals() >= 1)
            ParallelFor(normals->GetNumNormals(),
                        SetMeshNormalsOp{normals->GetNormalArray(), sourceNormals->GetNormalArray(), t});
    } else if (a.getNumFaces() == b.getNumFaces() && CornerNormalsFit(a.getNumFaces(), NormalCount(a))) {
        BlendCornerNormals(a, b, t, out);
        result = BlendResult::NormalsPerCorner;
    } else {
        RecomputeNormals(out);
        result = BlendResult::NormalsRecomputed;
    }

    BlendColorChannel(out, b, 0, t);
    BlendColorChannel(out, b, MAP_SHADING, t);
    BlendColorChannel(out, b, MAP_ALPHA, t);

    for (int c = 1; c < MAX_MESHMAPS; ++c) {
        const int count = a.getNumMapVerts(c);
        if (count >= 1 && count == b.getNumMapVerts(c))
            ParallelFor(count, SetMeshNormalsOp{out.mapVerts(c), b.mapVerts(c), t});
    }
    out.InvalidateTopologyCache();
    return result;
}

void BlendColorChannel(Mesh& d, const Mesh& b, int c, float t) {
    if (c != 0 && c != MAP_SHADING && c != MAP_ALPHA) return;
    const int nD = d.getNumMapVerts(c);
    const int nB = b.getNumMapVerts(c);
    if (nD == 0 && nB != 0) {
        // Give the output B's colour faces; they must cover every face of the output.
        const int faces = d.getNumFaces();
        if (b.getNumMapFaces(c) < faces) return;
        if (c == 0) {
            d.setNumVertCol(nB);
            d.setNumVCFaces(faces, false, 0);
        } else {
            d.setNumMapVerts(c, nB, false);
            d.setNumMapFaces(c, faces, false, 0);
        }
        std::copy_n(b.mapFaces(c), faces, d.mapFaces(c));
    }
    if (nD + nB < 1) return;
    // Both carry colours with different counts: no common elements to blend, A's stay.
    if (nD != 0 && nB != 0 && nD != nB) return;
    const int count = std::max(nD, nB);
    const bool dHas = nD != 0, bHas = nB != 0;
    if (c == 0)
        ParallelFor(count, SetMeshVtxColorChannelOp{d, b, dHas, bHas, t});
    else
        ParallelFor(count, SetVtxColorChannelOp{d, b, c, dHas, bHas, t});
}
