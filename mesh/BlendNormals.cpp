#include "mesh/BlendNormals.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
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
    n = n / std::sqrt(lengthSq);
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
    explicit CornerNormals(const Mesh& m) : spec(m.GetSpecifiedNormals()) {}
    // The normal corner k of face f names, when it names one that exists.
    bool At(int f, int k, Point3& n) const {
        if (!spec || f >= spec->GetNumFaces()) return false;
        const int id = spec->faces[f].n[k];
        if (id < 0 || id >= spec->GetNumNormals()) return false;
        n = spec->normals[id];
        return true;
    }
    const MeshNormalSpec* spec;
};

template <class Body>
void ParallelFor(int count, const Body& body) {
    tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), body, tbb::auto_partitioner());
}

}  // namespace

void BlendCornerNormals(const Mesh& a, const Mesh& b, float t, Mesh& out) {
    const int faces = out.getNumFaces();
    if (int64_t(faces) * 3 > INT_MAX) {
        RecomputeNormals(out);
        return;
    }
    MeshNormalSpec* spec =
        out.GetSpecifiedNormals() ? out.GetSpecifiedNormals() : out.SpecifyNormals();
    spec->ClearAndFree();  // A's normals are replaced, not kept: no copy on growing
    spec->SetNumNormals(faces * 3);
    spec->SetNumFaces(faces);
    const CornerNormals fromA(a), fromB(b);
    Point3* normals = spec->GetNormalArray();
    MeshNormalFace* normalFaces = spec->GetFaceArray();

    ParallelFor(faces, [&](const tbb::blocked_range<int>& r) {
        for (int f = r.begin(); f != r.end(); ++f) {
            MeshNormalFace& face = normalFaces[f];
            face.flags = 0;
            for (int k = 0; k < 3; ++k) {
                const int id = f * 3 + k;
                Point3 na, nb;
                const bool hasA = fromA.At(f, k, na), hasB = fromB.At(f, k, nb);
                normals[id] = Point3();
                face.n[k] = -1;
                if (!hasA && !hasB) continue;
                // What a side without its own normal here is shaded with.
                if (!hasA) na = UnitFaceNormal(a, f);
                if (!hasB) nb = UnitFaceNormal(b, f);
                Point3 n = na * (1.0f - t) + nb * t;
                if (!MakeUnit(n)) {
                    // Opposite normals half-way: the blended surface itself says which way it
                    // faces.
                    n = AreaNormal(out, f);
                    if (!MakeUnit(n)) continue;
                }
                normals[id] = n;
                face.n[k] = id;
                face.flags = MeshNormalFace::kSpecified;
            }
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
