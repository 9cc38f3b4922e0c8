#pragma once
// The markers and codes of a cache file (".kvc"), shared by its writer and reader. All items are
// little-endian; arrays are the host types' in-memory layouts, back to back.
#include <bit>
#include <cstdint>
#include <string_view>

#include "host/Mesh.h"

namespace korvane {

inline constexpr std::string_view kCacheMagic = "KVCACHE";
constexpr int32_t kCacheVersion = 2;

constexpr int32_t kCacheChunk = 0xFF;
constexpr int32_t kCacheChunkEnd = 0x770000FF;
constexpr int32_t kCacheFileEnd = 0x77777777;
constexpr int32_t kMeshRecord = 0xFF00;
constexpr int32_t kNormalBlock = 0xFF0000;
constexpr int32_t kChannelBlock = static_cast<int32_t>(0xFF000000u);
constexpr int32_t kMaterialBlock = 0xAA;
constexpr int32_t kMaterialRecord = 0xAA00;
constexpr int32_t kMaterialEnd = 0x7700AA00;
constexpr int32_t kTextureTransform = 100;

// Material properties.
constexpr int32_t kPropColorA = 1, kPropColorB = 2, kPropColorC = 3, kPropValueB = 4, kPropValueD = 5,
                  kPropValueA = 6, kPropValueC = 7;
// Only textures of these kinds are stored, each under its own code; code 13 carries mapFlag.
struct TextureCode {
    int32_t kind;
    int32_t code;
};
inline constexpr TextureCode kTextureCodes[] = {{1, 11}, {3, 13}, {5, 12}, {6, 14}, {8, 15}, {9, 16}, {11, 17}};
constexpr int32_t kTextureWithMapFlag = 13;
constexpr int32_t kTextureWithUvFlag = 16;

// The file's arrays are the in-memory records.
static_assert(sizeof(Point3) == 12 && sizeof(Face) == 20 && sizeof(TVFace) == 12 && sizeof(MeshNormalFace) == 16);
static_assert(std::endian::native == std::endian::little, "cache files are written in memory order");

}  // namespace korvane
