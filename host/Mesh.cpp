/*
 * Holds a mesh's vertices, faces, map channels and optional normals, and marks changes with two
 * stamps. Changing the vertex count renews geomStamp, while changes to faces and map channels
 * renew topoStamp. Channel access goes through Map, which turns a channel number into an index;
 * its non-const form grows the list and its const form returns null instead. The bounding box is
 * computed on demand and kept until something clears boundsValid.
 */
#include "host/Mesh.h"

#include <atomic>

#include "host/ArrayCopy.h"

uint64_t ChangeStamp::Next() {
    static std::atomic<uint64_t> counter{0};
    // Atomic, so two threads never receive the same number; the first is 1.
    return ++counter;
}

Mesh::Mesh() = default;
Mesh::~Mesh() = default;

Mesh::Mesh(const Mesh& other) : Mesh() { *this = other; }

Mesh& Mesh::operator=(const Mesh& other) {
    CopyUnfilled(other, {});
    return *this;
}

// Arrays flagged in unfilled go through SizeLike instead of being queued for copying, so the
// caller has to write their contents. The others are queued first and copied together by Run.
void Mesh::CopyUnfilled(const Mesh& other, const UnfilledArrays& unfilled) {
    if (this == &other) return;
    ArrayCopy copy;
    auto take = [&copy](auto& to, const auto& from, bool fill) {
        if (fill)
            copy.Add(to, from);
        else
            SizeLike(to, from);
    };
    take(verts, other.verts, !unfilled.verts);
    take(faces, other.faces, !unfilled.faces);
    // Resized once up front, so that the elements handed to copy do not move before Run.
    maps.resize(other.maps.size());
    for (size_t i = 0; i < maps.size(); ++i) {
        maps[i].support = other.maps[i].support;
        take(maps[i].tv, other.maps[i].tv, !unfilled.mapVerts[i]);
        copy.Add(maps[i].tf, other.maps[i].tf);
    }
    if (other.normalSpec) {
        if (!normalSpec) normalSpec = std::make_unique<MeshNormalSpec>();
        take(normalSpec->normals, other.normalSpec->normals, !unfilled.normals);
        take(normalSpec->faces, other.normalSpec->faces, !unfilled.normalFaces);
    } else {
        normalSpec.reset();
    }
    copy.Run();
    boundsCache = other.boundsCache;
    // The other mesh's box only holds if its vertices were copied too.
    boundsValid = other.boundsValid && !unfilled.verts;
    // Renewed, not copied, so that users of the stamps see this mesh as changed.
    geomStamp.Renew();
    topoStamp.Renew();
}

namespace {
template <class Array>
void Resize(Array& array, int n, bool keep) {
    // A negative count would turn into a huge size_t.
    if (n < 0) n = 0;
    if (!keep) array.clear();
    array.resize(static_cast<size_t>(n));
}
bool ValidChannel(int mp) { return mp >= -NUM_HIDDENMAPS && mp < MAX_MESHMAPS; }
}  // namespace

bool Mesh::setNumVerts(int n, bool keep) {
    Resize(verts, n, keep);
    boundsValid = false;
    geomStamp.Renew();
    return true;
}

// Map channels keep their own face counts; setNumMapFaces changes those.
bool Mesh::setNumFaces(int n, bool keep) {
    Resize(faces, n, keep);
    topoStamp.Renew();
    return true;
}

// Negative channels are allowed, so the index is shifted: channel -NUM_HIDDENMAPS sits at 0.
// Growing the list can move it, which invalidates MeshMap pointers fetched earlier.
MeshMap* Mesh::Map(int mp) {
    if (!ValidChannel(mp)) return nullptr;
    const size_t index = static_cast<size_t>(mp + NUM_HIDDENMAPS);
    if (index >= maps.size()) maps.resize(index + 1);
    return &maps[index];
}

const MeshMap* Mesh::Map(int mp) const {
    if (!ValidChannel(mp)) return nullptr;
    const size_t index = static_cast<size_t>(mp + NUM_HIDDENMAPS);
    return index < maps.size() ? &maps[index] : nullptr;
}

// Gives the highest supported channel plus one, so gaps count: with only 0 and 2 supported the
// result is 3. Negative channels are left out.
int Mesh::getNumMaps() const {
    for (int mp = static_cast<int>(maps.size()) - 1 - NUM_HIDDENMAPS; mp >= 0; --mp)
        if (maps[mp + NUM_HIDDENMAPS].support) return mp + 1;
    return 0;
}

bool Mesh::mapSupport(int mp) const {
    const MeshMap* map = Map(mp);
    return map && map->support;
}

// Turning support on gives the channel one default map face per mesh face, but leaves a channel
// that already has it untouched. Turning it off discards the channel's data.
void Mesh::setMapSupport(int mp, bool support) {
    if (!ValidChannel(mp)) return;
    topoStamp.Renew();
    if (!support) {
        const size_t index = static_cast<size_t>(mp + NUM_HIDDENMAPS);
        if (index < maps.size()) maps[index] = MeshMap{};
        return;
    }
    MeshMap* map = Map(mp);
    if (!map->support) {
        map->support = true;
        map->tf.assign(faces.size(), TVFace{});
    }
}

int Mesh::getNumMapVerts(int mp) const {
    const MeshMap* map = Map(mp);
    return map ? static_cast<int>(map->tv.size()) : 0;
}

void Mesh::setNumMapVerts(int mp, int n, bool keep) {
    MeshMap* map = Map(mp);
    if (!map) return;
    // Sizing a channel also turns it on, even with n = 0, but creates no map faces.
    map->support = true;
    Resize(map->tv, n, keep);
    topoStamp.Renew();
}

int Mesh::getNumMapFaces(int mp) const {
    const MeshMap* map = Map(mp);
    return map ? static_cast<int>(map->tf.size()) : 0;
}

// The old count is ignored, since the array knows its own size.
void Mesh::setNumMapFaces(int mp, int n, bool keep, int /*oldCount*/) {
    MeshMap* map = Map(mp);
    if (!map) return;
    map->support = true;
    Resize(map->tf, n, keep);
    topoStamp.Renew();
}

// Null for an invalid channel or an empty array. This form may add unsupported entries to maps;
// the const one does not.
UVVert* Mesh::mapVerts(int mp) {
    MeshMap* map = Map(mp);
    return map && !map->tv.empty() ? map->tv.data() : nullptr;
}

const UVVert* Mesh::mapVerts(int mp) const {
    const MeshMap* map = Map(mp);
    return map && !map->tv.empty() ? map->tv.data() : nullptr;
}

TVFace* Mesh::mapFaces(int mp) {
    MeshMap* map = Map(mp);
    return map && !map->tf.empty() ? map->tf.data() : nullptr;
}

const TVFace* Mesh::mapFaces(int mp) const {
    const MeshMap* map = Map(mp);
    return map && !map->tf.empty() ? map->tf.data() : nullptr;
}

bool Mesh::setNumVertCol(int n, bool keep) {
    setNumMapVerts(VERTEX_COLOR_CHANNEL, n, keep);
    return true;
}

bool Mesh::setNumVCFaces(int n, bool keep, int oldCount) {
    setNumMapFaces(VERTEX_COLOR_CHANNEL, n, keep, oldCount);
    return true;
}

bool Mesh::setNumTVerts(int n, bool keep) {
    // Texture vertices are map channel 1, so this and setNumMapVerts(1, ...) size the same array.
    setNumMapVerts(1, n, keep);
    return true;
}

bool Mesh::setNumTVFaces(int n, bool keep, int oldCount) {
    setNumMapFaces(1, n, keep, oldCount);
    return true;
}

MeshNormalSpec* Mesh::SpecifyNormals() {
    if (!normalSpec) normalSpec = std::make_unique<MeshNormalSpec>();
    return normalSpec.get();
}

void Mesh::FreeAll() {
    verts = {};
    faces = {};
    maps = {};
    normalSpec.reset();
    boundsValid = false;
    geomStamp.Renew();
    topoStamp.Renew();
}

// Needed after moving vertices in place, or getBoundingBox would return the old box.
void Mesh::InvalidateGeomCache() {
    boundsValid = false;
    geomStamp.Renew();
}
void Mesh::InvalidateTopologyCache() {
    boundsValid = false;
    topoStamp.Renew();
}

Box3 Mesh::getBoundingBox(const Matrix3* tm) const {
    if (tm) {
        Box3 box;
        // Transforms the vertices themselves, which fits tighter under rotation than transforming
        // the corners of the cached box. This result is not cached.
        for (const Point3& p : verts) box += tm->PointTransform(p);
        return box;
    }
    // Fills the cache although the method is const. A mesh without vertices yields a default Box3.
    if (!boundsValid) {
        Box3 box;
        for (const Point3& p : verts) box += p;
        boundsCache = box;
        boundsValid = true;
    }
    return boundsCache;
}

