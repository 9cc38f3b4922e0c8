#pragma once
// One mesh in OpenGL buffer objects, for the studio's viewport. Sync uploads everything when the
// mesh's faces (or how its faces are grouped and coloured) differ from the last upload, and only
// the positions and normals (with the vertex colours or texture coordinates in use, which blends
// change too)
// when only the geometry changed; nothing when neither did. Faces naming a vertex the mesh does
// not have are left out. Used with the buffers' context current, on the main thread.
#include <QOpenGLBuffer>
#include <QOpenGLFunctions_2_1>
#include <cstdint>
#include <vector>

#include "host/Mesh.h"

class Mtl;

class MeshBuffers {
public:
    // What the faces show beyond their positions: the per-corner vertex colours, the texture
    // coordinates (channel 1), and the material whose sub-materials group them.
    struct Look {
        bool colors = false;
        bool uvs = false;
        Mtl* material = nullptr;
        int subMaterials = 0;
        bool operator==(const Look&) const = default;
    };
    // Faces of one sub-material (the material itself when it has none), drawn together.
    struct Group {
        Mtl* material;
        int first;  // corner offset
        int count;  // corners
    };
    // What the last Sync did, for tests and benchmarks.
    enum class Upload { None, Geometry, All };

    explicit MeshBuffers(QOpenGLFunctions_2_1* gl) : gl(gl) {}

    Upload Sync(const Mesh& mesh, const Look& look);
    const std::vector<Group>& Groups() const { return groups; }

    // Binds the arrays for drawing: positions and normals, colours and coordinates only when
    // asked and present.
    void Bind(bool colors, bool uvs);
    void DrawGroup(const Group& group);
    void Unbind();

private:
    // What the buffers' layout depends on beyond the look: counts and fingerprints of the faces.
    struct Topology {
        int numVerts = -1, colorVerts = 0, uvVerts = 0;
        uint64_t faces = 0, colorFaces = 0, uvFaces = 0;
        bool operator==(const Topology&) const = default;
    };
    static Topology TopologyOf(const Mesh& mesh, const Look& of);
    void BuildAll(const Mesh& mesh);
    void WriteGeometry(const Mesh& mesh);

    QOpenGLFunctions_2_1* gl;
    QOpenGLBuffer positions{QOpenGLBuffer::VertexBuffer};
    // Smooth vertex normals of the drawn faces, weighted by the faces' areas.
    QOpenGLBuffer normals{QOpenGLBuffer::VertexBuffer};
    std::vector<Point3> vertexNormals;
    QOpenGLBuffer colors{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer uvs{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};
    uint64_t geomStamp = 0, topoStamp = 0;
    Look look;
    // Indexed: the GL vertices are the mesh's, with colours and coordinates indexed as the
    // faces are. Otherwise each face corner is a GL vertex of its own.
    bool indexed = false;
    int numVerts = 0;
    std::vector<int> order;  // the drawn faces, grouped
    std::vector<Group> groups;
    int corners = 0;
    // What the buffers were built from, to tell a new frame of equal topology.
    Topology topology;
};
