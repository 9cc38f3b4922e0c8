#pragma once
// The host's triangle mesh: positions and faces, map channels -2 ... 99 (channel 0 holds the
// vertex colours, 1 the texture coordinates) and an optional block of specified normals.
// Each attribute has its own faces, so importers keep the file's indexing as it is.
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/Box3.h"
#include "host/Matrix3.h"
#include "host/MeshArray.h"
#include "host/Point3.h"

using DWORD = uint32_t;
using MtlID = uint16_t;

constexpr int NUM_HIDDENMAPS = 2;     // channels -2 (alpha) and -1 (illumination)
constexpr int MAX_MESHMAPS = 100;     // channels 0 ... 99
constexpr int MAP_ALPHA = -2;
constexpr int MAP_SHADING = -1;
constexpr int VERTEX_COLOR_CHANNEL = 0;

constexpr DWORD EDGE_A = 0x1, EDGE_B = 0x2, EDGE_C = 0x4, EDGE_ALL = 0x7;
constexpr int FACE_MATID_SHIFT = 16;

struct Face {
    DWORD v[3] = {0, 0, 0};
    DWORD smGroup = 0;
    DWORD flags = 0;  // edge visibility in bits 0-2, material id in the upper 16 bits

    void setVerts(DWORD a, DWORD b, DWORD c) { v[0] = a; v[1] = b; v[2] = c; }
    DWORD getVert(int i) const { return v[i]; }
    void setSmGroup(DWORD g) { smGroup = g; }
    DWORD getSmGroup() const { return smGroup; }
    void setMatID(MtlID id) { flags = (flags & 0xFFFF) | (DWORD(id) << FACE_MATID_SHIFT); }
    MtlID getMatID() const { return static_cast<MtlID>(flags >> FACE_MATID_SHIFT); }
    void setEdgeVisFlags(bool a, bool b, bool c) {
        flags = (flags & ~EDGE_ALL) | (a ? EDGE_A : 0) | (b ? EDGE_B : 0) | (c ? EDGE_C : 0);
    }
    bool getEdgeVis(int edge) const { return flags & (1u << edge); }
};

struct TVFace {
    DWORD t[3] = {0, 0, 0};
    void setTVerts(DWORD a, DWORD b, DWORD c) { t[0] = a; t[1] = b; t[2] = c; }
    DWORD getTVert(int i) const { return t[i]; }
};

struct MeshNormalFace {
    int32_t n[3] = {-1, -1, -1};
    DWORD flags = 0;
    static constexpr DWORD kSpecified = 0x1;

    void SetNormalID(int corner, int id) { n[corner] = id; }
    int GetNormalID(int corner) const { return n[corner]; }
    void SpecifyAll() { flags |= kSpecified; }
};

static_assert(sizeof(Face) == 20);
static_assert(sizeof(TVFace) == 12);
static_assert(sizeof(MeshNormalFace) == 16);

// Normals given by the file, with one normal face per mesh face.
class MeshNormalSpec {
public:
    int GetNumNormals() const { return static_cast<int>(normals.size()); }
    void SetNumNormals(int n) { normals.resize(n > 0 ? n : 0); }
    Point3* GetNormalArray() { return normals.data(); }
    const Point3* GetNormalArray() const { return normals.data(); }
    Point3& Normal(int i) { return normals[i]; }
    int GetNumFaces() const { return static_cast<int>(faces.size()); }
    void SetNumFaces(int n) { faces.resize(n > 0 ? n : 0); }
    MeshNormalFace* GetFaceArray() { return faces.data(); }
    const MeshNormalFace* GetFaceArray() const { return faces.data(); }
    MeshNormalFace& Face(int i) { return faces[i]; }
    void ClearAndFree() {
        normals = {};
        faces = {};
    }

    MeshArray<Point3> normals;
    MeshArray<MeshNormalFace> faces;
};

// A number that changes whenever what it stamps may have changed, unique in the process (a new
// mesh at a freed mesh's address gets a new one): display caches compare it to know when to
// upload again. Copies and moves renew it on both sides.
class ChangeStamp {
public:
    ChangeStamp() : value(Next()) {}
    ChangeStamp(const ChangeStamp&) : value(Next()) {}
    ChangeStamp(ChangeStamp&& other) noexcept : value(Next()) { other.Renew(); }
    ChangeStamp& operator=(const ChangeStamp&) {
        Renew();
        return *this;
    }
    ChangeStamp& operator=(ChangeStamp&& other) noexcept {
        Renew();
        other.Renew();
        return *this;
    }
    void Renew() { value = Next(); }
    uint64_t Value() const { return value; }

private:
    static uint64_t Next();
    uint64_t value;
};

struct MeshMap {
    bool support = false;
    MeshArray<UVVert> tv;
    MeshArray<TVFace> tf;
};

// The element arrays Mesh::CopyUnfilled sizes like the source's without copying them.
struct UnfilledArrays {
    bool verts = false;
    bool faces = false;
    bool normals = false;      // the specified normals' values
    bool normalFaces = false;  // and their faces
    std::bitset<NUM_HIDDENMAPS + MAX_MESHMAPS> mapVerts;  // bit mp + NUM_HIDDENMAPS
};

class Mesh {
public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&&) noexcept = default;
    Mesh& operator=(Mesh&&) noexcept = default;
    ~Mesh();
    // A copy of other whose arrays named in unfilled have other's sizes and unspecified elements,
    // for a caller that writes each of them itself (a blend computes them from two meshes) and
    // so saves copying them first.
    void CopyUnfilled(const Mesh& other, const UnfilledArrays& unfilled);

    // Counts and arrays. keep preserves the first elements; new elements are uninitialised.
    int getNumVerts() const { return static_cast<int>(verts.size()); }
    bool setNumVerts(int n, bool keep = false);
    int getNumFaces() const { return static_cast<int>(faces.size()); }
    bool setNumFaces(int n, bool keep = false);
    Point3& getVert(int i) { return verts[i]; }
    const Point3& getVert(int i) const { return verts[i]; }
    void setVert(int i, const Point3& p) { verts[i] = p; }

    // Map channels, mp from -2 to 99.
    int getNumMaps() const;  // highest supported channel + 1
    // Channels from this one on hold nothing, not even a support flag: loops over the channels stop here.
    int MapChannelsEnd() const { return static_cast<int>(maps.size()) - NUM_HIDDENMAPS; }
    bool mapSupport(int mp) const;
    void setMapSupport(int mp, bool support = true);
    int getNumMapVerts(int mp) const;
    void setNumMapVerts(int mp, int n, bool keep = false);
    int getNumMapFaces(int mp) const;
    void setNumMapFaces(int mp, int n, bool keep = false, int oldCount = 0);
    UVVert* mapVerts(int mp);
    const UVVert* mapVerts(int mp) const;
    TVFace* mapFaces(int mp);
    const TVFace* mapFaces(int mp) const;

    // Channel 0 under its own names.
    int getNumVertCol() const { return getNumMapVerts(VERTEX_COLOR_CHANNEL); }
    bool setNumVertCol(int n, bool keep = false);
    bool setNumVCFaces(int n, bool keep = false, int oldCount = 0);
    VertColor* vertCol() { return mapVerts(VERTEX_COLOR_CHANNEL); }
    TVFace* vcFace() { return mapFaces(VERTEX_COLOR_CHANNEL); }
    // Channel 1 under its own names.
    int getNumTVerts() const { return getNumMapVerts(1); }
    bool setNumTVerts(int n, bool keep = false);
    bool setNumTVFaces(int n, bool keep = false, int oldCount = 0);

    // Specified normals: none until SpecifyNormals.
    MeshNormalSpec* GetSpecifiedNormals() { return normalSpec.get(); }
    const MeshNormalSpec* GetSpecifiedNormals() const { return normalSpec.get(); }
    MeshNormalSpec* SpecifyNormals();
    void ClearSpecifiedNormals() { normalSpec.reset(); }

    void FreeAll();
    void InvalidateGeomCache();
    void InvalidateTopologyCache();
    // Bounds of the vertices, transformed by tm when given; cached until the geometry changes.
    Box3 getBoundingBox(const Matrix3* tm = nullptr) const;
    // Change stamps for display caches: the geometry's changes with the vertices (resizes,
    // InvalidateGeomCache), the topology's with the faces and maps (resizes, FreeAll,
    // InvalidateTopologyCache); both with copies. Writers of the public arrays invalidate.
    uint64_t GeomStamp() const { return geomStamp.Value(); }
    uint64_t TopoStamp() const { return topoStamp.Value(); }

    MeshArray<Point3> verts;
    MeshArray<Face> faces;

private:
    MeshMap* Map(int mp);
    const MeshMap* Map(int mp) const;

    std::vector<MeshMap> maps;  // index mp + NUM_HIDDENMAPS, grown on demand
    std::unique_ptr<MeshNormalSpec> normalSpec;
    mutable Box3 boundsCache;
    mutable bool boundsValid = false;
    ChangeStamp geomStamp, topoStamp;
};
