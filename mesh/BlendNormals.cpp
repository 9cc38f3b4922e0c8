#include "mesh/BlendNormals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

namespace {

// Below this squared length a normal has no direction worth keeping (inputs are unit length).
constexpr float kMinLengthSq = 1e-12f;

// n scaled to unit length; false, with n unchanged, when it is too short (or not finite).
bool MakeUnit(Point3& n) {
    const float lengthSq = DotProd(n, n);
    if (!(lengthSq > kMinLengthSq) || !std::isfinite(lengthSq)) return false;
    n *= 1.0f / std::sqrt(lengthSq);  // one division, not three: the blend loops wait on them
    return true;
}

// Twice the area times the unit normal of face f; zero when a corner names no vertex of m.
Point3 AreaNormal(const Mesh& m, int f) {
    const DWORD* v = m.faces[f].v;
    const DWORD count = static_cast<DWORD>(m.getNumVerts());
    if (v[0] >= count || v[1] >= count || v[2] >= count) return {};
    const Point3& p = m.verts[v[0]];
    return CrossProd(m.verts[v[1]] - p, m.verts[v[2]] - p);
}

Point3 UnitFaceNormal(const Mesh& m, int f) {
    Point3 n = AreaNormal(m, f);
    return MakeUnit(n) ? n : Point3();
}

// One side's specified normals as a face corner sees them.
struct CornerNormals {
    explicit CornerNormals(const Mesh& m) {
        if (const MeshNormalSpec* spec = m.GetSpecifiedNormals()) {
            normals = spec->GetNormalArray(), faces = spec->GetFaceArray();
            normalCount = spec->GetNumNormals(), faceCount = spec->GetNumFaces();
        }
    }
    // The normal corner k of face f names, when it names one that exists.
    bool At(int f, int k, Point3& n) const {
        if (f >= faceCount) return false;
        const int id = faces[f].n[k];
        if (id < 0 || id >= normalCount) return false;
        n = normals[id];
        return true;
    }
    const Point3* normals = nullptr;
    const MeshNormalFace* faces = nullptr;
    int normalCount = 0, faceCount = 0;
};

template <class Body>
void ParallelFor(int count, const Body& body) {
    tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), body, tbb::auto_partitioner());
}

}  // namespace

void BlendCornerNormals(const Mesh& a, const Mesh& b, float t, Mesh& out) {
    const int faces = out.getNumFaces();
    MeshNormalSpec* spec =
        out.GetSpecifiedNormals() ? out.GetSpecifiedNormals() : out.SpecifyNormals();
    // A's normals are replaced: no copy of them on growing, and the capacity a previous blend
    // left stays, so blending frame after frame allocates nothing.
    spec->normals.clear();
    spec->SetNumNormals(faces * 3);
    spec->SetNumFaces(faces);
    const CornerNormals fromA(a), fromB(b);
    Point3* normals = spec->GetNormalArray();
    MeshNormalFace* normalFaces = spec->GetFaceArray();

    ParallelFor(faces, [&](const tbb::blocked_range<int>& r) {
        // The blends first, then their lengths in a loop of independent corners: the square
        // roots and divisions overlap instead of waiting on the lookups.
        for (int f = r.begin(); f != r.end(); ++f) {
            MeshNormalFace face{{-1, -1, -1}, 0};
            for (int k = 0; k < 3; ++k) {
                Point3 na, nb;
                const bool hasA = fromA.At(f, k, na), hasB = fromB.At(f, k, nb);
                if (hasA || hasB) {
                    // What a side without its own normal here is shaded with.
                    if (!hasA) na = UnitFaceNormal(a, f);
                    if (!hasB) nb = UnitFaceNormal(b, f);
                    face.n[k] = f * 3 + k;
                    face.flags = MeshNormalFace::kSpecified;
                }
                normals[f * 3 + k] = na * (1.0f - t) + nb * t;
            }
            normalFaces[f] = face;
        }
        for (int i = r.begin() * 3; i != r.end() * 3; ++i) {
            if (MakeUnit(normals[i])) continue;
            MeshNormalFace& face = normalFaces[i / 3];
            // Opposite normals half-way: the blended surface says which way it faces.
            if (face.n[i % 3] >= 0 && MakeUnit(normals[i] = AreaNormal(out, i / 3))) continue;
            normals[i] = Point3();
            face.n[i % 3] = -1;
            if (face.n[0] < 0 && face.n[1] < 0 && face.n[2] < 0) face.flags = 0;
        }
    });
}

void RecomputeNormals(Mesh& out) {
    MeshNormalSpec* spec = out.GetSpecifiedNormals();
    if (!spec || spec->GetNumNormals() < 1) return;
    const int count = spec->GetNumNormals();
    const int faces = std::min(spec->GetNumFaces(), out.getNumFaces());
    std::vector<Point3> sums(count);
    const MeshNormalFace* normalFaces = spec->GetFaceArray();
    for (int f = 0; f < faces; ++f) {
        const Point3 n = AreaNormal(out, f);
        for (int k = 0; k < 3; ++k) {
            const int id = normalFaces[f].n[k];
            if (id >= 0 && id < count) sums[id] += n;
        }
    }
    Point3* normals = spec->GetNormalArray();
    ParallelFor(count, [&](const tbb::blocked_range<int>& r) {
        for (int i = r.begin(); i != r.end(); ++i)
            if (MakeUnit(sums[i])) normals[i] = sums[i];
    });
}
