/*
 * Flattens the scene in two passes. The first walks the node tree into a list of instances and
 * hands out vertex and face ranges by running totals. The second fills the ranges through
 * ForEachChunk. No two instances share a range, so chunks can write to the mesh without locks, but
 * every array must have its final size before that pass starts. A cancel or a bad index is
 * reported after the mesh has been resized and written to, so on those failures its former
 * contents are gone.
 */
#include "importers/assimp/AssimpMeshMerge.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <vector>

#include "importers/common/LineChunks.h"

namespace assimp {

namespace {

// One use of a mesh by a node, with where its vertices and triangles land in the merged mesh.
struct Instance {
    const aiMesh* mesh = nullptr;
    aiMatrix4x4 transform;
    int64_t firstVertex = 0;
    int64_t firstFace = 0;
};

// Walks the tree with an explicit stack, so a deep hierarchy cannot exhaust the call stack. Each
// pending entry already holds its node's full transform. A mesh that two nodes name yields two
// instances, each with its own copy of the vertices.
std::vector<Instance> CollectInstances(const aiScene& scene) {
    std::vector<Instance> instances;
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending;
    if (scene.mRootNode) pending.push_back({scene.mRootNode, scene.mRootNode->mTransformation});
    while (!pending.empty()) {
        const auto [node, transform] = pending.back();
        pending.pop_back();
        // A mesh number outside the scene's list is passed over without an error.
        for (unsigned i = 0; i < node->mNumMeshes; ++i)
            if (node->mMeshes[i] < scene.mNumMeshes) instances.push_back({scene.mMeshes[node->mMeshes[i]], transform});
        // Children in reverse onto the stack, so the instances come in the tree's order.
        for (unsigned c = node->mNumChildren; c-- > 0;)
            pending.push_back({node->mChildren[c], transform * node->mChildren[c]->mTransformation});
    }
    return instances;
}

// Must count by the same test that MergeScene uses to skip faces, since the face ranges are laid
// out from this number.
int64_t Triangles(const aiMesh& mesh) {
    int64_t triangles = 0;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) triangles += mesh.mFaces[f].mNumIndices == 3;
    return triangles;
}

}  // namespace

bool MergeScene(const aiScene& scene, Mesh& mesh, const importers::ImportOptions& options, bool withMaterials,
                platform::Interrupter& progress, int fromPercent, int toPercent, std::string& error) {
    std::vector<Instance> instances = CollectInstances(scene);
    int64_t vertices = 0, faces = 0;
    // A scene without instances must not claim normals, hence the start value.
    bool allNormals = !instances.empty(), anyUvs = false, anyColors = false;
    for (Instance& instance : instances) {
        instance.firstVertex = vertices;
        instance.firstFace = faces;
        vertices += instance.mesh->mNumVertices;
        faces += Triangles(*instance.mesh);
        allNormals = allNormals && instance.mesh->HasNormals();
        anyUvs = anyUvs || instance.mesh->HasTextureCoords(0);
        anyColors = anyColors || instance.mesh->HasVertexColors(0);
    }
    // Vertices stop one short of INT_MAX because the map channels hold numVerts + 1 entries, which
    // must still fit an int.
    if (vertices >= INT_MAX || faces > INT_MAX) {
        error = "the scene is too large for one mesh";
        return false;
    }
    const bool normals = options.normals && allNormals;
    const bool uvs = options.uvs && anyUvs;
    const int numVerts = static_cast<int>(vertices), numFaces = static_cast<int>(faces);
    mesh.setNumVerts(numVerts);
    mesh.setNumFaces(numFaces);
    MeshNormalSpec* normalSpec = normals ? mesh.SpecifyNormals() : nullptr;
    if (normalSpec) {
        normalSpec->SetNumNormals(numVerts);
        normalSpec->SetNumFaces(numFaces);
    }
    // The last map vertex stands in for the meshes without that channel.
    if (uvs) {
        mesh.setNumTVerts(numVerts + 1);
        mesh.setNumTVFaces(numFaces);
        mesh.mapVerts(1)[numVerts] = {0, 0, 0};
    }
    if (anyColors) {
        mesh.setNumVertCol(numVerts + 1);
        mesh.setNumVCFaces(numFaces);
        mesh.vertCol()[numVerts] = {1, 1, 1};
    }

    // Taken only after the sizing above, and once for all chunks.
    UVVert* const uvVerts = uvs ? mesh.mapVerts(1) : nullptr;
    TVFace* const uvFaces = uvs ? mesh.mapFaces(1) : nullptr;
    VertColor* const colors = anyColors ? mesh.vertCol() : nullptr;
    TVFace* const colorFaces = anyColors ? mesh.vcFace() : nullptr;
    std::atomic<bool> badIndex{false};
    const bool done = importers::ForEachChunk(instances.size(), progress, fromPercent, toPercent, [&](size_t i) {
        const Instance& instance = instances[i];
        const aiMesh& source = *instance.mesh;
        aiMatrix3x3 normalMatrix(instance.transform);
        const bool mirrored = normalMatrix.Determinant() < 0;
        // A scale of (2, 1, 1) doubles x in positions but halves it in normals, which keeps them
        // perpendicular to the stretched surface. The result is no longer of unit length, so each
        // normal is normalized below.
        normalMatrix.Inverse().Transpose();
        const int64_t base = instance.firstVertex;
        for (unsigned v = 0; v < source.mNumVertices; ++v) {
            const aiVector3D p = instance.transform * source.mVertices[v];
            mesh.verts[base + v] = options.ToHostPosition({p.x, p.y, p.z});
            if (normalSpec) {
                aiVector3D n = normalMatrix * source.mNormals[v];
                n.NormalizeSafe();
                normalSpec->normals[base + v] = options.ToHostNormal({n.x, n.y, n.z});
            }
            if (uvVerts && source.HasTextureCoords(0)) {
                const aiVector3D& uv = source.mTextureCoords[0][v];
                uvVerts[base + v] = {uv.x, uv.y, uv.z};
            }
            if (colors && source.HasVertexColors(0)) {
                const aiColor4D& c = source.mColors[0][v];
                colors[base + v] = {c.r, c.g, c.b};
            }
        }
        // Larger indices share the last id: 70000 becomes 65535.
        const MtlID materialId = withMaterials ? static_cast<MtlID>(std::min(source.mMaterialIndex, 0xFFFFu)) : 0;
        // One past the last real vertex: with 100 vertices, entry 100 of 101.
        const DWORD uvFallback = static_cast<DWORD>(numVerts), colorFallback = uvFallback;
        int64_t face = instance.firstFace;
        for (unsigned f = 0; f < source.mNumFaces; ++f) {
            const aiFace& polygon = source.mFaces[f];
            if (polygon.mNumIndices != 3) continue;
            DWORD corner[3];
            for (int c = 0; c < 3; ++c) {
                // Corner 0 stays and the other two swap: indices 4, 5, 6 are read as 4, 6, 5.
                const unsigned index = polygon.mIndices[mirrored && c > 0 ? 3 - c : c];
                // Relaxed order is enough, as the flag only ever goes to true and is read after
                // the loop.
                if (index >= source.mNumVertices) badIndex.store(true, std::memory_order_relaxed);
                corner[c] = static_cast<DWORD>(base + std::min(index, source.mNumVertices - 1));
            }
            Face& out = mesh.faces[face];
            out.setVerts(corner[0], corner[1], corner[2]);
            out.smGroup = 1;
            out.flags = EDGE_ALL;
            out.setMatID(materialId);
            if (normalSpec) {
                MeshNormalFace& nf = normalSpec->faces[face];
                // There is one normal per vertex at the same position, so the vertex indices serve
                // here too.
                for (int c = 0; c < 3; ++c) nf.n[c] = static_cast<int32_t>(corner[c]);
                nf.flags = MeshNormalFace::kSpecified;
            }
            if (uvFaces) {
                uvFaces[face] = source.HasTextureCoords(0) ? TVFace{{corner[0], corner[1], corner[2]}}
                                                           : TVFace{{uvFallback, uvFallback, uvFallback}};
            }
            if (colorFaces) {
                colorFaces[face] = source.HasVertexColors(0) ? TVFace{{corner[0], corner[1], corner[2]}}
                                                             : TVFace{{colorFallback, colorFallback, colorFallback}};
            }
            // Advances for triangles only, so skipped faces leave no gaps in the range.
            ++face;
        }
    });
    // Tested before badIndex, because after a cancel some instances may not have been checked.
    if (!done) {
        error = "cancelled";
        return false;
    }
    if (badIndex.load()) {
        error = "a face refers to a vertex its mesh does not have";
        return false;
    }
    return true;
}

}  // namespace assimp
