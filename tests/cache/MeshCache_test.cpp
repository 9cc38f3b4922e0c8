// The in-memory cache's operations and its size estimate.
#include "cache/MeshCache.h"

#include <gtest/gtest.h>

#include "tests/cache/TestMeshes.h"

using korvane::MeshCache;

namespace {

// Exercises the cache through its public calls alone, with meshes the cache takes over on PutMesh.
// Meshes and materials are kept under the same index but can be present without each other.
TEST(MeshCache, PutMeshReplacesAndDeletesTheOldMesh) {
    MeshCache cache;
    Mesh* old = MakeMesh(3);
    cache.PutMesh(4, old);
    Mesh* fresh = MakeMesh(5);
    cache.PutMesh(4, fresh);
    EXPECT_FALSE(cache.HoldsMesh(4, old));
    EXPECT_TRUE(cache.HoldsMesh(4, fresh));
    EXPECT_EQ(cache.Count(), 1);
}

TEST(MeshCache, RemoveWithoutMeshStillDropsItsMaterials) {
    MeshCache cache;
    cache.PutMaterials(2, MaterialSet{});
    // The result tells only whether a mesh was there: false here, although the materials go.
    EXPECT_FALSE(cache.Remove(2));
    EXPECT_FALSE(cache.HasMaterials(2));
    cache.PutMesh(3, MakeMesh(3));
    EXPECT_TRUE(cache.Remove(3));
    EXPECT_EQ(cache.FindMesh(3), nullptr);
}

TEST(MeshCache, CopyMaterialsOfNoneIsEmpty) {
    MeshCache cache;
    const MaterialSet set = cache.CopyMaterials(9);
    EXPECT_TRUE(set.materials.empty());
    EXPECT_TRUE(set.materialFiles.empty());
    EXPECT_EQ(set.materialIndex, -1);
}

TEST(MeshCache, EstimatedSizeOfAMillionVerticesIs72) {
    MeshCache cache;
    auto* mesh = new Mesh();
    mesh->setNumVerts(1000000);
    mesh->setNumFaces(2000000);
    cache.PutMesh(0, mesh);
    // 76,000,000 bytes / 1,048,576 is 72.48, cut to 72.
    EXPECT_EQ(cache.EstimatedSizeMB(), 72);
}

TEST(MeshCache, EstimatedSizeCountsEveryIndex) {
    MeshCache cache;
    // Indices start at 40, so counting from 0 to Count() - 1 would find nothing.
    for (int i = 40; i < 60; ++i) {
        auto* mesh = new Mesh();
        mesh->setNumVerts(1000000);
        mesh->setNumFaces(2000000);
        cache.PutMesh(i, mesh);
    }
    // Bytes are summed before the division: 1449, where twenty truncated 72s would give 1440.
    EXPECT_EQ(cache.EstimatedSizeMB(), (20 * 76000000LL) / 1048576);
}

}  // namespace
