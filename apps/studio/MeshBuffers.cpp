/*
 * Keeps a mesh's positions, normals, colours and texture coordinates in OpenGL buffers and draws
 * them group by group, one group per material. Sync compares the mesh with what was last uploaded
 * and does the least that suffices: nothing, new vertex values, or a rebuild of the face order,
 * groups and buffers. The rebuild sets the face order, buffer sizes and indexed flag that later
 * value-only updates and draws rely on. To draw, call Bind, then DrawGroup for the groups wanted,
 * then Unbind, with the GL context current throughout.
 */
#include "apps/studio/MeshBuffers.h"

#include <tbb/parallel_for.h>

#include <atomic>
#include <cstring>

#include "host/DiffuseLook.h"

namespace {

// Items per parallel task, whatever the loop counts: 32-bit words when fingerprinting, faces
// elsewhere.
constexpr int kChunk = 1 << 16;

// A 64-bit fingerprint of an array's bytes and length, in parallel chunks: a new frame of a heavy
// sequence is told from the last one without keeping a copy of tens of megabytes of faces.
template <class T>
uint64_t Fingerprint(const T* data, int n) {
    static_assert(sizeof(T) % 4 == 0);
    // Rounds up so that a partial last chunk is counted: 70000 words make 2 chunks, the second
    // holding 4464 words.
    const size_t words = size_t(n) * sizeof(T) / 4, chunks = (words + kChunk - 1) / kChunk;
    std::vector<uint64_t> parts(chunks);
    tbb::parallel_for(size_t(0), chunks, [&](size_t c) {
        const size_t begin = c * kChunk, end = std::min(words, begin + kChunk);
        // Seeding with the chunk number gives equal chunks at different places different hashes.
        uint64_t h = 0x9E3779B97F4A7C15ull ^ c;
        for (size_t i = begin; i < end; ++i) {
            uint32_t w;
            std::memcpy(&w, reinterpret_cast<const char*>(data) + i * 4, 4);
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        parts[c] = h;
    });
    uint64_t h = uint64_t(n) * 0xC4CEB9FE1A85EC53ull;
    // The parts are folded in chunk order on one thread, so the result does not depend on how the
    // tasks were scheduled.
    for (const uint64_t part : parts) h = (h ^ part) * 0x9E3779B97F4A7C15ull + (h >> 31);
    return h;
}

// The map channel's faces index exactly as the mesh's faces do, so its values can sit beside
// the vertices.
bool IndexedLikeFaces(const Mesh& mesh, int channel) {
    const int numFaces = mesh.getNumFaces();
    // Besides matching face counts, the channel needs a value for each mesh vertex, because the
    // indexed path copies numVerts values straight from it.
    if (mesh.getNumMapFaces(channel) != numFaces ||
        mesh.getNumMapVerts(channel) < mesh.getNumVerts())
        return false;
    const TVFace* tf = mesh.mapFaces(channel);
    std::atomic<bool> same{true};
    tbb::parallel_for(0, (numFaces + kChunk - 1) / kChunk, [&](int c) {
        const int end = std::min(numFaces, (c + 1) * kChunk);
        // The flag only lets other tasks stop early, so relaxed loads suffice; parallel_for has
        // finished all tasks before the result is read.
        for (int f = c * kChunk; f < end && same.load(std::memory_order_relaxed); ++f)
            for (int k = 0; k < 3; ++k)
                if (tf[f].t[k] != mesh.faces[f].v[k]) same = false;
    });
    return same;
}

// Writes n elements of size bytes each through a mapping of the bound buffer, by fill(first,
// count, out) over chunks in parallel.
template <class Fill>
void WriteMapped(QOpenGLBuffer& buffer, int n, Fill fill) {
    buffer.bind();
    void* out = buffer.map(QOpenGLBuffer::WriteOnly);
    // When mapping fails nothing is written, and the buffer stays as it was allocated.
    if (!out) return;
    // Tasks run at once on the same mapping, so fill must write only the elements from first to
    // first + count.
    tbb::parallel_for(0, (n + kChunk - 1) / kChunk, [&](int c) {
        const int begin = c * kChunk;
        fill(begin, std::min(kChunk, n - begin), out);
    });
    buffer.unmap();
}

// Replaces the buffer's storage, creating the buffer on first use. Null data reserves the space
// and leaves its contents undefined until they are written.
void Allocate(QOpenGLBuffer& buffer, const void* data, size_t bytes) {
    if (!buffer.isCreated()) buffer.create();
    buffer.bind();
    buffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    buffer.allocate(data, static_cast<int>(bytes));
}

}  // namespace

// Stamps are the cheap test; the fingerprints are computed only when the topology stamp or the
// look differs. Both comparisons come before the stamps are overwritten.
MeshBuffers::Upload MeshBuffers::Sync(const Mesh& mesh, const Look& next) {
    const bool geometryChanged = mesh.GeomStamp() != geomStamp;
    const bool topologyMayDiffer = mesh.TopoStamp() != topoStamp || !(next == look);
    geomStamp = mesh.GeomStamp();
    topoStamp = mesh.TopoStamp();
    if (topologyMayDiffer) {
        const Topology now = TopologyOf(mesh, next);
        // A new topology stamp with equal fingerprints, as when a sequence loads another frame
        // with the same faces, needs only new vertex values. Buffers not yet created force a full
        // build.
        if (!(next == look) || !(now == topology) || !positions.isCreated()) {
            look = next;
            topology = now;
            BuildAll(mesh);
            return Upload::All;
        }
    }
    if (!geometryChanged && !topologyMayDiffer) return Upload::None;
    WriteGeometry(mesh);
    return Upload::Geometry;
}

// Channels the look does not use are left out, so changes to them cause no rebuild.
MeshBuffers::Topology MeshBuffers::TopologyOf(const Mesh& mesh, const Look& of) {
    Topology t;
    t.numVerts = mesh.getNumVerts();
    t.faces = Fingerprint(mesh.faces.data(), mesh.getNumFaces());
    if (of.colors) {
        t.colorVerts = mesh.getNumMapVerts(VERTEX_COLOR_CHANNEL);
        t.colorFaces = Fingerprint(mesh.mapFaces(VERTEX_COLOR_CHANNEL),
                                   mesh.getNumMapFaces(VERTEX_COLOR_CHANNEL));
    }
    if (of.uvs) {
        t.uvVerts = mesh.getNumMapVerts(1);
        t.uvFaces = Fingerprint(mesh.mapFaces(1), mesh.getNumMapFaces(1));
    }
    return t;
}

void MeshBuffers::BuildAll(const Mesh& mesh) {
    numVerts = mesh.getNumVerts();
    const int numFaces = mesh.getNumFaces();
    indexed = (!look.colors || IndexedLikeFaces(mesh, VERTEX_COLOR_CHANNEL)) &&
              (!look.uvs || IndexedLikeFaces(mesh, 1));

    // Faces in the order of their sub-materials (a multi-material picks by material id).
    const int numGroups = look.material && look.subMaterials > 0 ? look.subMaterials : 1;
    // A counting sort, its slots shifted by one so that the running sum gives each group's start.
    // Faces with material ids 1, 0, 1 in two groups count {0, 1, 2}, sum to {0, 1, 3} and give the
    // order {1, 0, 2}.
    std::vector<int> counts(size_t(numGroups) + 1, 0);
    const auto groupOf = [&](const Face& face) {
        // Ids beyond the last sub-material wrap around: id 5 with 3 groups goes to group 2.
        return numGroups == 1 ? 0 : face.getMatID() % numGroups;
    };
    // Faces with a vertex index out of range never enter order, which lets WriteGeometry index
    // vertices through it without checking again.
    const auto valid = [&](const Face& face) {
        return face.v[0] < DWORD(numVerts) && face.v[1] < DWORD(numVerts) &&
               face.v[2] < DWORD(numVerts);
    };
    for (const Face& face : mesh.faces)
        if (valid(face)) ++counts[size_t(groupOf(face)) + 1];
    for (size_t g = 1; g < counts.size(); ++g) counts[g] += counts[g - 1];
    order.resize(size_t(counts.back()));
    groups.clear();
    for (int g = 0; g < numGroups; ++g) {
        const int count = counts[size_t(g) + 1] - counts[size_t(g)];
        if (count > 0)
            groups.push_back(
                {FaceMaterial(look.material, MtlID(g)), counts[size_t(g)] * 3, count * 3});
    }
    std::vector<int> next(counts.begin(), counts.end() - 1);
    for (int f = 0; f < numFaces; ++f)
        if (valid(mesh.faces[f])) order[size_t(next[size_t(groupOf(mesh.faces[f]))]++)] = f;
    corners = static_cast<int>(order.size()) * 3;

    // Shared vertices when every channel used agrees with the faces, otherwise three separate ones
    // per face.
    const int glVerts = indexed ? numVerts : corners;
    Allocate(positions, nullptr, size_t(glVerts) * sizeof(Point3));
    Allocate(normals, nullptr, size_t(glVerts) * sizeof(Point3));
    if (look.colors) Allocate(colors, nullptr, size_t(glVerts) * sizeof(VertColor));
    if (look.uvs) Allocate(uvs, nullptr, size_t(glVerts) * sizeof(UVVert));
    if (indexed) {
        Allocate(indices, nullptr, size_t(corners) * sizeof(uint32_t));
        WriteMapped(indices, static_cast<int>(order.size()), [&](int first, int count, void* out) {
            auto* index = static_cast<uint32_t*>(out) + size_t(first) * 3;
            for (int i = 0; i < count; ++i)
                for (int k = 0; k < 3; ++k) *index++ = mesh.faces[order[size_t(first + i)]].v[k];
        });
    }
    WriteGeometry(mesh);
}

// Refills the vertex buffers without resizing them, so order, numVerts and indexed must still fit
// the mesh, as they do after BuildAll or when Sync found the topology unchanged.
void MeshBuffers::WriteGeometry(const Mesh& mesh) {
    vertexNormals.assign(size_t(numVerts), Point3(0, 0, 0));
    for (const int f : order) {
        const DWORD* v = mesh.faces[f].v;
        // Left unnormalized, the cross product grows with the face's area, so larger faces weigh
        // more in a vertex's normal. Faces share vertices, hence the serial loop.
        const Point3 n = CrossProd(mesh.verts[v[1]] - mesh.verts[v[0]], mesh.verts[v[2]] - mesh.verts[v[0]]);
        for (int k = 0; k < 3; ++k) vertexNormals[v[k]] += n;
    }
    tbb::parallel_for(0, numVerts, [&](int i) {
        const float length = vertexNormals[size_t(i)].Length();
        // Vertices without a face, or whose normals cancel out, keep a zero normal instead of
        // dividing by zero.
        if (length > 0) vertexNormals[size_t(i)] = vertexNormals[size_t(i)] / length;
    });
    if (indexed) {
        const auto write = [&](QOpenGLBuffer& buffer, const Point3* data) {
            buffer.bind();
            buffer.write(0, data, numVerts * static_cast<int>(sizeof(Point3)));
        };
        write(positions, mesh.verts.data());
        write(normals, vertexNormals.data());
        if (look.colors) write(colors, mesh.mapVerts(VERTEX_COLOR_CHANNEL));
        if (look.uvs) write(uvs, mesh.mapVerts(1));
        return;
    }
    // One GL vertex per face corner: gather each attribute through its own faces.
    const auto gather = [&](QOpenGLBuffer& buffer, const Point3* values, int numValues,
                            auto indexOf) {
        WriteMapped(buffer, static_cast<int>(order.size()), [&](int first, int count, void* out) {
            auto* p = static_cast<Point3*>(out) + size_t(first) * 3;
            for (int i = 0; i < count; ++i) {
                const int f = order[size_t(first + i)];
                for (int k = 0; k < 3; ++k) {
                    const DWORD index = indexOf(f, k);
                    *p++ = index < DWORD(numValues) ? values[index] : Point3(1, 1, 1);
                }
            }
        });
    };
    const auto vertexOf = [&](int f, int k) { return mesh.faces[f].v[k]; };
    gather(positions, mesh.verts.data(), numVerts, vertexOf);
    gather(normals, vertexNormals.data(), numVerts, vertexOf);
    for (const int channel : {VERTEX_COLOR_CHANNEL, 1}) {
        if (!(channel == VERTEX_COLOR_CHANNEL ? look.colors : look.uvs)) continue;
        const TVFace* tf = mesh.mapFaces(channel);
        const int numMapFaces = mesh.getNumMapFaces(channel);
        // A face the channel lacks yields the largest DWORD, which fails gather's range test and
        // so gets (1, 1, 1), white for a colour.
        gather(channel == VERTEX_COLOR_CHANNEL ? colors : uvs, mesh.mapVerts(channel),
               mesh.getNumMapVerts(channel),
               [&](int f, int k) { return f < numMapFaces ? tf[f].t[k] : DWORD(-1); });
    }
}

// Each pointer call refers to the buffer bound at that moment, so each bind must precede it; the
// null pointer means offset 0.
void MeshBuffers::Bind(bool withColors, bool withUVs) {
    positions.bind();
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glVertexPointer(3, GL_FLOAT, 0, nullptr);
    normals.bind();
    gl->glEnableClientState(GL_NORMAL_ARRAY);
    gl->glNormalPointer(GL_FLOAT, 0, nullptr);
    if (withColors && look.colors) {
        colors.bind();
        gl->glEnableClientState(GL_COLOR_ARRAY);
        gl->glColorPointer(3, GL_FLOAT, 0, nullptr);
    }
    if (withUVs && look.uvs) {
        uvs.bind();
        gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // The stride steps over the third component of each UVVert, as only two are used.
        gl->glTexCoordPointer(2, GL_FLOAT, sizeof(UVVert), nullptr);
    }
    if (indexed) indices.bind();
}

// glDrawElements takes a byte offset into the index buffer, glDrawArrays a vertex number: a group
// starting at corner 3 begins at byte 12 or at vertex 3.
void MeshBuffers::DrawGroup(const Group& group) {
    if (indexed)
        gl->glDrawElements(GL_TRIANGLES, group.count, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(group.first) * sizeof(uint32_t)));
    else
        gl->glDrawArrays(GL_TRIANGLES, group.first, group.count);
}

// Turns off all four arrays whichever Bind enabled, and releases the buffers so that later pointer
// calls elsewhere are not read as buffer offsets.
void MeshBuffers::Unbind() {
    gl->glDisableClientState(GL_VERTEX_ARRAY);
    gl->glDisableClientState(GL_NORMAL_ARRAY);
    gl->glDisableClientState(GL_COLOR_ARRAY);
    gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    QOpenGLBuffer::release(QOpenGLBuffer::VertexBuffer);
    QOpenGLBuffer::release(QOpenGLBuffer::IndexBuffer);
}
