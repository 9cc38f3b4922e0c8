/*
 * Keeps meshes and material sets in two maps under the same index; either may hold an index the
 * other lacks. Removing and clearing act on both maps, while a put or a look-up touches one. The
 * size estimate is computed afresh from the stored meshes at each call.
 */
#include "cache/MeshCache.h"

namespace korvane {

void MeshCache::PutMesh(uint64_t index, Mesh* mesh) { meshes[index].reset(mesh); }

void MeshCache::PutMaterials(uint64_t index, const MaterialSet& set) { materials[index] = set; }

Mesh* MeshCache::FindMesh(uint64_t index) const {
    auto it = meshes.find(index);
    return it != meshes.end() ? it->second.get() : nullptr;
}

bool MeshCache::HasMaterials(uint64_t index) const { return materials.count(index) != 0; }

MaterialSet MeshCache::CopyMaterials(uint64_t index) const {
    auto it = materials.find(index);
    return it != materials.end() ? it->second : MaterialSet{};
}

// An index without an entry gives false even when mesh is null.
bool MeshCache::HoldsMesh(uint64_t index, const Mesh* mesh) const {
    auto it = meshes.find(index);
    return it != meshes.end() && it->second.get() == mesh;
}

bool MeshCache::Remove(uint64_t index) {
    const bool had = meshes.erase(index) > 0;
    materials.erase(index);
    return had;
}

void MeshCache::Clear() {
    for (auto& [index, mesh] : meshes) mesh.reset();  // ascending index order
    meshes.clear();
    materials.clear();
}

int64_t MeshCache::EstimatedSizeMB() const {
    int64_t bytes = 0;
    for (const auto& [index, mesh] : meshes) {
        const int64_t faces = mesh->getNumFaces();
        bytes += int64_t(mesh->getNumVerts()) * 12 + faces * 20;
        if (const MeshNormalSpec* normals = mesh->GetSpecifiedNormals())
            bytes += int64_t(normals->GetNumFaces()) * 16 + int64_t(normals->GetNumNormals()) * 12;
        // The colour vertices and their faces are counted here, so the loop below leaves out
        // channel 0.
        bytes += (int64_t(mesh->getNumVertCol()) + faces) * 12;
        for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c)
            if (c != 0 && mesh->mapSupport(c)) bytes += (int64_t(mesh->getNumMapVerts(c)) + faces) * 12;
    }
    // Whole MiB, rounded down: 3000000 bytes give 2.
    return bytes / 1048576;
}

}  // namespace korvane
