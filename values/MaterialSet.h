#pragma once
// What an importer delivers besides the mesh: material records and the files they came from.
// The importers fill it directly, so its layout is shared with them. Copied by value.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/Color.h"

struct TextureRecord {
    std::wstring file;  // the bitmap path
    float amount = 1.0f;
    float uOffset = 0.0f, vOffset = 0.0f, wOffset = 0.0f;
    float uTiling = 1.0f, vTiling = 1.0f, wTiling = 1.0f;
    bool uvFlag = false;
    bool mapFlag = false;

    bool operator==(const TextureRecord&) const = default;
};

struct MaterialRecord {
    std::wstring name;
    Color colorA{0.55f, 0.55f, 0.55f};
    Color colorB{0.9f, 0.9f, 0.9f};
    Color colorC{0.0f, 0.0f, 0.0f};
    float valueA = 0.0f;
    float valueD = 0.7f;
    float valueB = 0.0f;
    float valueC = 1.52f;
    std::map<int32_t, TextureRecord> textures;  // by kind, ascending

    bool operator==(const MaterialRecord&) const = default;
};

struct MaterialSet {
    std::vector<std::wstring> materialFiles;  // watched when monitoring is on
    std::vector<MaterialRecord> materials;    // in the file's order
    int64_t materialIndex = -1;
    std::vector<std::wstring> extraNames;
    bool monitorable = false;

    // Removes files and records; extraNames and monitorable stay.
    void Empty() {
        materialFiles.clear();
        materials.clear();
        materialIndex = -1;
    }
    // Same count and the same names at every position, as exact text.
    bool SameFiles(const MaterialSet& other) const { return materialFiles == other.materialFiles; }
};
