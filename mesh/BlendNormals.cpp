#include "mesh/BlendNormals.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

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

// A face's contribution to a normal that faces of other blocks name too.
struct Contribution {
    int id;
    Point3 n;
};

// Fewer faces than this are not worth a block of their own.
constexpr int kMinBlockFaces = 1024;

template <class Body>
void ParallelFor(int count, const Body& body) {
    // A small mesh is blended sooner than the workers wake (and spin) for it.
    if (count < 4096) return body(tbb::blocked_range<int>(0, count, 1));
    tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), body, tbb::auto_partitioner());
}

}  // namespace

void BlendCornerNormals(const Mesh& a, const Mesh& b, float t, Mesh& out) {
    const int faces = out.getNumFaces();
    const CornerNormals fromA(a), fromB(b);
    const int countA = fromA.normalCount;
    MeshNormalSpec* spec =
        out.GetSpecifiedNormals() ? out.GetSpecifiedNormals() : out.SpecifyNormals();
    // out holds A's copy: A's normal faces stay where A's ids keep their meaning.
    spec->SetNumNormals(countA);
    spec->SetNumFaces(faces);

    // Normal i of A becomes its blend with the lowest B id it meets, so the corners of a vertex
    // that agree on both sides (as exporters write them) share it; INT_MAX where none.
    MeshArray<int> pairedB(static_cast<size_t>(countA));
    ParallelFor(countA, [&](const tbb::blocked_range<int>& r) {
        std::fill(pairedB.begin() + r.begin(), pairedB.begin() + r.end(), INT_MAX);
    });
    // Set where a corner cannot simply keep A's id: the faces then need a pass of their own.
    std::atomic<bool> facesChange = false;
    ParallelFor(faces, [&](const tbb::blocked_range<int>& r) {
        bool change = false;
        for (int f = r.begin(); f != r.end(); ++f) {
            change |= f >= fromA.faceCount || fromA.faces[f].flags != MeshNormalFace::kSpecified;
            for (int k = 0; k < 3; ++k) {
                const int ia = fromA.Id(f, k), ib = fromB.Id(f, k);
                if (ia < 0 || ib < 0) {
                    change = true;
                    continue;
                }
                std::atomic_ref<int> paired(pairedB[ia]);
                int current = paired.load(std::memory_order_relaxed);
                while (ib < current &&
                       !paired.compare_exchange_weak(current, ib, std::memory_order_relaxed)) {
                }
                // current: the id ib replaced, or the lower or equal one it met; either way a
                // corner with another B id loses the shared normal.
                change |= current != INT_MAX && current != ib;
            }
        }
        if (change) facesChange.store(true, std::memory_order_relaxed);
    });
    // Every normal written: the copy of A left them unfilled. One no corner pairs keeps A's.
    Point3* normals = spec->GetNormalArray();
    ParallelFor(countA, [&](const tbb::blocked_range<int>& r) {
        for (int i = r.begin(); i != r.end(); ++i) {
            normals[i] = fromA.normals[i];
            if (pairedB[i] == INT_MAX) continue;
            Point3 n = Mix(fromA.normals[i], fromB.normals[pairedB[i]], t);
            if (MakeUnit(n)) {
                normals[i] = n;
            } else {
                pairedB[i] = INT_MAX;  // its corners take their faces' normals
                facesChange.store(true, std::memory_order_relaxed);
            }
        }
    });
    if (!facesChange) return;  // every corner keeps A's id, every face is specified

    tbb::enumerable_thread_specific<std::vector<OwnNormal>> ownPerThread;
    MeshNormalFace* normalFaces = spec->GetFaceArray();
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
    spec->SetNumNormals(countA + added);
    normals = spec->GetNormalArray();
    int id = countA - 1;
    for (size_t i = 0; i < own.size(); ++i) {
        if (i == 0 || own[i].key != own[i - 1].key) normals[++id] = own[i].n;
        normalFaces[own[i].corner / 3].n[own[i].corner % 3] = id;
    }
}

void RecomputeNormals(const Mesh& a, Mesh& out) {
    MeshNormalSpec* spec = out.GetSpecifiedNormals();
    if (!spec || spec->GetNumNormals() < 1) return;
    const int count = spec->GetNumNormals();
    const int faces = std::min(spec->GetNumFaces(), out.getNumFaces());
    const MeshNormalFace* normalFaces = spec->GetFaceArray();
    const Point3* normalsOfA = a.GetSpecifiedNormals()->GetNormalArray();
    Point3* sums = spec->GetNormalArray();  // first the sums, then the normals

    // Each normal sums its faces in face order, as one thread would, whatever the threads' split.
    // The faces go in blocks; a block adds to the normals only its own faces name and hands its
    // other faces' contributions on, sorted by ranges of normals, to be added block by block.
    const int threads = tbb::this_task_arena::max_concurrency();
    const int blocks = std::clamp(faces / kMinBlockFaces, 1, 4 * threads);
    auto blockStart = [&](int j) { return int(int64_t(faces) * j / blocks); };
    const int ranges = threads;
    const int rangeSize = (count + ranges - 1) / ranges;

    constexpr int kUnnamed = -1, kShared = -2;  // else the one block whose faces name the normal
    MeshArray<int> owner(static_cast<size_t>(count));
    ParallelFor(count, [&](const tbb::blocked_range<int>& r) {
        std::fill(owner.begin() + r.begin(), owner.begin() + r.end(), kUnnamed);
        std::fill(sums + r.begin(), sums + r.end(), Point3());
    });
    ParallelFor(blocks, [&](const tbb::blocked_range<int>& r) {
        for (int j = r.begin(); j != r.end(); ++j) {
            const int end = blockStart(j + 1);
            for (int f = blockStart(j); f != end; ++f)
                for (int k = 0; k < 3; ++k) {
                    const int id = normalFaces[f].n[k];
                    if (id < 0 || id >= count) continue;
                    std::atomic_ref<int> claim(owner[id]);
                    int current = claim.load(std::memory_order_relaxed);
                    if (current == j || current == kShared) continue;
                    // A failed claim sees another block's; the normal is then shared.
                    if (current == kUnnamed && claim.compare_exchange_strong(current, j, std::memory_order_relaxed))
                        continue;
                    claim.store(kShared, std::memory_order_relaxed);
                }
        }
    });

    std::vector<std::vector<Contribution>> handedOn(static_cast<size_t>(blocks) * ranges);
    ParallelFor(blocks, [&](const tbb::blocked_range<int>& r) {
        for (int j = r.begin(); j != r.end(); ++j) {
            std::vector<Contribution>* byRange = &handedOn[static_cast<size_t>(j) * ranges];
            const int end = blockStart(j + 1);
            for (int f = blockStart(j); f != end; ++f) {
                const Point3 n = AreaNormal(out, f);
                for (int k = 0; k < 3; ++k) {
                    const int id = normalFaces[f].n[k];
                    if (id < 0 || id >= count) continue;
                    if (owner[id] == j)
                        sums[id] += n;
                    else
                        byRange[id / rangeSize].push_back({id, n});
                }
            }
        }
    });
    ParallelFor(ranges, [&](const tbb::blocked_range<int>& r) {
        for (int q = r.begin(); q != r.end(); ++q) {
            for (int j = 0; j < blocks; ++j)
                for (const Contribution& c : handedOn[static_cast<size_t>(j) * ranges + q]) sums[c.id] += c.n;
            const int end = int(std::min<int64_t>(count, int64_t(q + 1) * rangeSize));
            for (int i = q * rangeSize; i < end; ++i)
                if (!MakeUnit(sums[i])) sums[i] = normalsOfA[i];
        }
    });
}
