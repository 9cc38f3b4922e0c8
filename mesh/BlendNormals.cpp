#include "mesh/BlendNormals.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_sort.h>

#include "mesh/CornerSplit.h"
#include "mesh/HandOff.h"
#include "mesh/ParallelLoops.h"

namespace korvane {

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

// A point in the four lanes of a vector register (the last zero), so that adding a face's normal
// to a sum is one load, one addition and one store.
typedef float Lanes __attribute__((vector_size(16)));

inline Lanes LanesOf(const Point3& p) { return Lanes{p.x, p.y, p.z, 0.0f}; }

// CrossProd lane by lane: the same products and differences, so the same bits.
inline Lanes Cross(Lanes a, Lanes b) {
    return __builtin_shufflevector(a, a, 1, 2, 0, 3) * __builtin_shufflevector(b, b, 2, 0, 1, 3) -
           __builtin_shufflevector(a, a, 2, 0, 1, 3) * __builtin_shufflevector(b, b, 1, 2, 0, 3);
}

// The faces of a mesh by their normals, through pointers a loop keeps in registers.
struct FaceNormals {
    explicit FaceNormals(const Mesh& m) : FaceNormals(m, m) {}
    // The faces of one mesh at the positions of another with the same vertices.
    FaceNormals(const Mesh& positions, const Mesh& faces)
        : verts(positions.verts.data()), faces(faces.faces.data()), vertCount(DWORD(positions.getNumVerts())) {}
    // Twice the area times the unit normal of face f; zero when a corner names no vertex.
    Point3 Area(int f) const {
        const DWORD* v = faces[f].v;
        if (v[0] >= vertCount || v[1] >= vertCount || v[2] >= vertCount) return {};
        const Point3& p = verts[v[0]];
        return CrossProd(verts[v[1]] - p, verts[v[2]] - p);
    }
    // The same in lanes, bit for bit.
    Lanes AreaLanes(int f) const {
        const DWORD* v = faces[f].v;
        if (v[0] >= vertCount || v[1] >= vertCount || v[2] >= vertCount) return Lanes{};
        const Lanes p = LanesOf(verts[v[0]]);
        return Cross(LanesOf(verts[v[1]]) - p, LanesOf(verts[v[2]]) - p);
    }
    const Point3* verts;
    const Face* faces;
    DWORD vertCount;
};

Point3 AreaNormal(const Mesh& m, int f) { return FaceNormals(m).Area(f); }

Point3 UnitFaceNormal(const Mesh& m, int f) {
    Point3 n = AreaNormal(m, f);
    return MakeUnit(n) ? n : Point3();
}

// One side's specified normals as a face corner sees them.
struct CornerNormals {
    explicit CornerNormals(const Mesh& m) {
        if (const MeshNormalSpec* specified = m.GetSpecifiedNormals()) {
            normals = specified->GetNormalArray(), faces = specified->GetFaceArray();
            normalCount = specified->GetNumNormals(), faceCount = specified->GetNumFaces();
        }
    }
    // The id corner k of face f names when it names a normal that exists, else -1.
    int Id(int f, int k) const {
        if (f >= faceCount) return -1;
        const int id = faces[f].n[k];
        return id >= 0 && id < normalCount ? id : -1;
    }
    const Point3* normals = nullptr;
    const MeshNormalFace* faces = nullptr;
    int normalCount = 0, faceCount = 0;
};

// The unnormalised blend; one function for shared and own normals so both round alike.
inline Point3 Mix(const Point3& na, const Point3& nb, float t) {
    return na * (1.0f - t) + nb * t;
}

enum class CornerValue { None, OfPair, OfFace };

// The normal of corner k of face f: OfPair when it follows from the two normal ids alone, OfFace
// when a face normal stands in for a side or for a blend of zero length.
CornerValue BlendCorner(const Mesh& a, const Mesh& b, const Mesh& out, const CornerNormals& fromA,
                        const CornerNormals& fromB, int f, int k, float t, Point3& n) {
    const int ia = fromA.Id(f, k), ib = fromB.Id(f, k);
    if (ia < 0 && ib < 0) return CornerValue::None;
    // What a side without its own normal here is shaded with.
    const Point3 na = ia >= 0 ? fromA.normals[ia] : UnitFaceNormal(a, f);
    const Point3 nb = ib >= 0 ? fromB.normals[ib] : UnitFaceNormal(b, f);
    n = Mix(na, nb, t);
    if (MakeUnit(n)) return ia >= 0 && ib >= 0 ? CornerValue::OfPair : CornerValue::OfFace;
    // Opposite normals half-way: the blended surface says which way it faces.
    n = AreaNormal(out, f);
    return MakeUnit(n) ? CornerValue::OfFace : CornerValue::None;
}

// A corner whose normal is not A's id's shared one, keyed so that corners of one id pair share.
struct OwnNormal {
    uint64_t key;  // A id and B id, or a corner's own key above every pair
    int corner;
    Point3 n;
    bool operator<(const OwnNormal& o) const {
        return key != o.key ? key < o.key : corner < o.corner;
    }
};

// A corner's two normal ids.
struct IdPair {
    int a, b;
};

// paired keeps the lowest B id its A id meets (INT_MAX before the first); true when ib differs
// from one met before, so that some corner loses the shared normal.
inline bool KeepLower(int& paired, int ib) {
    const bool other = paired != INT_MAX && paired != ib;
    paired = std::min(paired, ib);
    return other;
}

}  // namespace

CornerPairing PairCornerNormals(const Mesh& a, const Mesh& b) {
    const int faces = a.getNumFaces();
    const CornerNormals fromA(a), fromB(b);
    const int countA = fromA.normalCount;
    CornerPairing pairing;
    pairing.pairedB.resize(size_t(countA));
    pairing.normalsOfB = fromB.normalCount;

    // Normal i of A is to become its blend with the lowest B id it meets, so the corners of a
    // vertex that agree on both sides (as exporters write them) share it; INT_MAX where none.
    const CornerSplit split(faces, countA);
    HandOff<IdPair> pairs(split);
    // Set where a corner cannot simply keep A's id: the faces then need a pass of their own.
    std::atomic<bool> facesChange = false;
    ParallelForBlocks(split.Blocks(), [&](const tbb::blocked_range<int>& r) {
        // Local copies: the stores below cannot change them, so they stay in registers.
        const CornerNormals sideA = fromA, sideB = fromB;
        int* const paired = pairing.pairedB.data();
        bool change = false;
        for (int j = r.begin(); j != r.end(); ++j) {
            const int own = split.RangeStart(j), ownEnd = split.RangeStart(j + 1);
            std::fill(paired + own, paired + ownEnd, INT_MAX);
            const int end = split.BlockStart(j + 1);
            for (int f = split.BlockStart(j); f != end; ++f) {
                change |= f >= sideA.faceCount || sideA.faces[f].flags != MeshNormalFace::kSpecified;
                for (int k = 0; k < 3; ++k) {
                    const int ia = sideA.Id(f, k), ib = sideB.Id(f, k);
                    if (ia < 0 || ib < 0)
                        change = true;
                    else if (ia >= own && ia < ownEnd)
                        change |= KeepLower(paired[ia], ib);
                    else
                        pairs.Add(j, ia, {ia, ib});
                }
            }
        }
        if (change) facesChange.store(true, std::memory_order_relaxed);
    });
    ParallelForBlocks(split.Blocks(), [&](const tbb::blocked_range<int>& r) {
        bool change = false;
        for (int q = r.begin(); q != r.end(); ++q)
            pairs.ForEach(q, [&](const IdPair& pair) { change |= KeepLower(pairing.pairedB[pair.a], pair.b); });
        if (change) facesChange.store(true, std::memory_order_relaxed);
    });
    pairing.facesChange = facesChange;
    return pairing;
}

void BlendCornerNormals(const Mesh& a, const Mesh& b, const CornerPairing& pairing, float t, Mesh& out) {
    const int faces = out.getNumFaces();
    const CornerNormals fromA(a), fromB(b);
    const int countA = fromA.normalCount;
    MeshNormalSpec* specified =
        out.GetSpecifiedNormals() ? out.GetSpecifiedNormals() : out.SpecifyNormals();
    // A's normal faces as copied (unspecified past A's last), where A's ids keep their meaning.
    specified->SetNumNormals(countA);
    specified->SetNumFaces(faces);
    MeshNormalFace* normalFaces = specified->GetFaceArray();

    // Every normal is written (the copy of A left them unfilled); one no corner pairs keeps A's,
    // and so does one whose blend has no length (rare: its corners then take their faces').
    Point3* normals = specified->GetNormalArray();
    const int* pairedB = pairing.pairedB.data();
    tbb::enumerable_thread_specific<std::vector<int>> zeroPerThread;
    ParallelFor(countA, [&](const tbb::blocked_range<int>& r) {
        const Point3 *const normalsA = fromA.normals, *const normalsB = fromB.normals;
        for (int i = r.begin(); i != r.end(); ++i) {
            normals[i] = normalsA[i];
            if (pairedB[i] == INT_MAX) continue;
            Point3 n = Mix(normalsA[i], normalsB[pairedB[i]], t);
            if (MakeUnit(n))
                normals[i] = n;
            else
                zeroPerThread.local().push_back(i);
        }
    });
    MeshArray<int> unpaired;  // the pairing less the blends of no length, when there are any
    for (const std::vector<int>& zero : zeroPerThread)
        for (const int i : zero) {
            if (unpaired.empty()) unpaired = pairing.pairedB;
            unpaired[i] = INT_MAX;
        }
    if (!pairing.facesChange && unpaired.empty()) return;  // every corner keeps A's id
    if (!unpaired.empty()) pairedB = unpaired.data();

    tbb::enumerable_thread_specific<std::vector<OwnNormal>> ownPerThread;
    ParallelFor(faces, [&](const tbb::blocked_range<int>& r) {
        std::vector<OwnNormal>& own = ownPerThread.local();
        for (int f = r.begin(); f != r.end(); ++f) {
            MeshNormalFace face{{-1, -1, -1}, 0};
            bool numberedLater = false;
            for (int k = 0; k < 3; ++k) {
                const int ia = fromA.Id(f, k), ib = fromB.Id(f, k);
                if (ia >= 0 && pairedB[ia] == ib) {
                    face.n[k] = ia;
                    face.flags = MeshNormalFace::kSpecified;
                    continue;
                }
                Point3 n;
                const CornerValue value = BlendCorner(a, b, out, fromA, fromB, f, k, t, n);
                if (value == CornerValue::None) continue;
                const int corner = f * 3 + k;
                const uint64_t key = value == CornerValue::OfPair
                                         ? uint64_t(ia) << 32 | uint32_t(ib)
                                         : uint64_t(1) << 63 | uint32_t(corner);
                own.push_back({key, corner, n});
                face.flags = MeshNormalFace::kSpecified;
                numberedLater = true;
            }
            const MeshNormalFace* fromAFace = f < fromA.faceCount ? &fromA.faces[f] : nullptr;
            if (numberedLater || !fromAFace || face.flags != fromAFace->flags ||
                !std::equal(face.n, face.n + 3, fromAFace->n))
                normalFaces[f] = face;
        }
    });

    // Numbered after A's in key order, whatever the threads' split: the result is the same
    // from run to run.
    std::vector<OwnNormal> own;
    for (std::vector<OwnNormal>& part : ownPerThread)
        own.insert(own.end(), part.begin(), part.end());
    if (own.empty()) return;
    tbb::parallel_sort(own.begin(), own.end());
    int added = 0;
    for (size_t i = 0; i < own.size(); ++i) added += i == 0 || own[i].key != own[i - 1].key;
    specified->SetNumNormals(countA + added);
    normals = specified->GetNormalArray();
    int id = countA - 1;
    for (size_t i = 0; i < own.size(); ++i) {
        if (i == 0 || own[i].key != own[i - 1].key) normals[++id] = own[i].n;
        normalFaces[own[i].corner / 3].n[own[i].corner % 3] = id;
    }
}

RecomputePlan PlanRecompute(const Mesh& a) {
    RecomputePlan plan;
    const MeshNormalSpec* specified = a.GetSpecifiedNormals();
    if (!specified || specified->GetNumNormals() < 1) return plan;
    // The faces that have a normal face, as RecomputeNormals takes them.
    plan.faces = std::min(specified->GetNumFaces(), a.getNumFaces());
    plan.normals = specified->GetNumNormals();
    const MeshNormalFace* normalFaces = specified->GetFaceArray();
    const int count = plan.normals;
    const CornerSplit split(plan.faces, count);
    HandOff<int> handedOn(split);
    ParallelForBlocks(split.Blocks(), [&](const tbb::blocked_range<int>& r) {
        for (int j = r.begin(); j != r.end(); ++j) {
            const int own = split.RangeStart(j), ownEnd = split.RangeStart(j + 1);
            const int end = split.BlockStart(j + 1);
            for (int f = split.BlockStart(j); f != end; ++f)
                for (int k = 0; k < 3; ++k) {
                    const int id = normalFaces[f].n[k];
                    if (id >= 0 && id < count && (id < own || id >= ownEnd)) handedOn.Add(j, id, f * 3 + k);
                }
        }
    });
    plan.rangeStart.push_back(0);
    for (int q = 0; q < split.Blocks(); ++q) {
        handedOn.ForEach(q, [&](int corner) { plan.corners.push_back(corner); });
        plan.rangeStart.push_back(int(plan.corners.size()));
    }
    return plan;
}

void RecomputeNormals(const Mesh& a, const RecomputePlan& planned, Mesh& out) {
    MeshNormalSpec* specified = out.GetSpecifiedNormals();
    if (!specified || specified->GetNumNormals() < 1) return;
    const int count = specified->GetNumNormals();
    const int faces = std::min(specified->GetNumFaces(), out.getNumFaces());
    const MeshNormalSpec& specOfA = *a.GetSpecifiedNormals();
    const MeshNormalFace* normalFaces = specOfA.GetFaceArray();  // A's layout, copied on the way
    MeshNormalFace* normalFacesOut = specified->GetFaceArray();
    const Point3* normalsOfA = specOfA.GetNormalArray();
    Point3* sums = specified->GetNormalArray();  // first the sums, then the normals
    // A plan made for other meshes is made anew.
    const bool fits = planned.faces == faces && planned.normals == count &&
                      planned.rangeStart.size() == size_t(CornerSplit(faces, count).Blocks()) + 1;
    const RecomputePlan made = fits ? RecomputePlan() : PlanRecompute(a);
    const RecomputePlan& plan = fits ? planned : made;

    // Each normal sums its faces in an order fixed by the counts (its own block's faces, then the
    // corners the plan hands its range from the others, block by block), so the sums do not
    // depend on the threads; a range is complete, and made unit, in its own block's task. The
    // faces are read from A, as other tasks are copying them into out meanwhile; the blended
    // positions are complete.
    std::copy(a.faces.begin() + faces, a.faces.end(), out.faces.begin() + faces);
    std::copy(normalFaces + faces, normalFaces + specified->GetNumFaces(), normalFacesOut + faces);
    const CornerSplit split(faces, count);
    ParallelForBlocks(split.Blocks(), [&](const tbb::blocked_range<int>& r) {
        // A range's sums in lanes, kept by the thread from frame to frame.
        thread_local MeshArray<Lanes> rangeSums;
        const FaceNormals blended(out, a);
        for (int j = r.begin(); j != r.end(); ++j) {
            const int own = split.RangeStart(j), size = split.RangeStart(j + 1) - own;
            if (rangeSums.size() < size_t(size)) rangeSums.resize(size_t(size));
            Lanes* const sumOf = rangeSums.data();
            std::fill(sumOf, sumOf + size, Lanes{});
            // Adds n to id's sum when id is in this range; one comparison also refuses negative ids.
            auto add = [sumOf, own, size](int id, Lanes n) {
                const unsigned at = unsigned(id) - unsigned(own);
                if (at < unsigned(size)) sumOf[at] += n;
            };
            const int begin = split.BlockStart(j), end = split.BlockStart(j + 1);
            std::copy(a.faces.begin() + begin, a.faces.begin() + end, out.faces.begin() + begin);
            std::copy(normalFaces + begin, normalFaces + end, normalFacesOut + begin);
            for (int f = begin; f != end; ++f) {
                const Lanes n = blended.AreaLanes(f);
                for (int k = 0; k < 3; ++k) add(normalFaces[f].n[k], n);  // the plan has the others
            }
            // A face's corners follow each other in the plan: its normal is found once.
            int lastFace = -1;
            Lanes n{};
            for (int c = plan.rangeStart[j]; c != plan.rangeStart[j + 1]; ++c) {
                const int corner = plan.corners[c], f = corner / 3;
                if (f != lastFace) n = blended.AreaLanes(f), lastFace = f;
                add(normalFaces[f].n[corner % 3], n);  // nor a plan of other faces elsewhere
            }
            for (int i = 0; i != size; ++i) {
                Point3 n(sumOf[i][0], sumOf[i][1], sumOf[i][2]);
                sums[own + i] = MakeUnit(n) ? n : normalsOfA[own + i];
            }
        }
    });
}

}  // namespace korvane
