#pragma once
// The meshes an object has imported, by sequence index, with the material set of each.
// Not locked itself: the owner guards it with its cacheLock while background work runs.
#include <cstdint>
#include <map>
#include <memory>

#include "host/Mesh.h"
#include "values/MaterialSet.h"

namespace korvane {

class MeshCache {
public:
    // Takes ownership; a mesh already stored for index is deleted first.
    void PutMesh(uint64_t index, Mesh* mesh);
    void PutMaterials(uint64_t index, const MaterialSet& set);
    // The cached mesh (still owned by the cache), or none.
    Mesh* FindMesh(uint64_t index) const;
    bool HasMaterials(uint64_t index) const;
    // A copy of the stored set, or an empty set.
    MaterialSet CopyMaterials(uint64_t index) const;
    bool HoldsMesh(uint64_t index, const Mesh* mesh) const;
    // Deletes the mesh of index (true when there was one) and drops its materials.
    bool Remove(uint64_t index);
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(meshes.size()); }
    // Estimated size of the cached meshes in MiB.
    int64_t EstimatedSizeMB() const;

    const std::map<uint64_t, std::unique_ptr<Mesh>>& Meshes() const { return meshes; }
    const std::map<uint64_t, MaterialSet>& Materials() const { return materials; }

private:
    std::map<uint64_t, std::unique_ptr<Mesh>> meshes;
    std::map<uint64_t, MaterialSet> materials;
};

}  // namespace korvane
