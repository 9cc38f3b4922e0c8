/*
 * Turns the materials of an Assimp scene into material records. ConvertMaterials calls Convert for
 * each one, which copies colours and values and then tries the texture types in kKinds through
 * Texture. Each property is optional: where Assimp has none, the record's default stays.
 */
#include "importers/assimp/AssimpMaterials.h"

#include <assimp/material.h>

#include <algorithm>
#include <cmath>

#include "importers/common/FolderPaths.h"
#include "importers/common/Roughness.h"
#include "platform/Text.h"

namespace assimp {

namespace {

// A kind with a single source names it twice, which fills the array; the second try merely fails
// like the first.
struct KindSource {
    int32_t kind;
    aiTextureType types[2];  // in order of preference
};

// The record's texture kinds and the Assimp texture types that feed them.
constexpr KindSource kKinds[] = {
    {1, {aiTextureType_DIFFUSE, aiTextureType_BASE_COLOR}},
    {3, {aiTextureType_DIFFUSE_ROUGHNESS, aiTextureType_SHININESS}},
    {5, {aiTextureType_EMISSIVE, aiTextureType_EMISSION_COLOR}},
    {6, {aiTextureType_SPECULAR, aiTextureType_SPECULAR}},
    {8, {aiTextureType_NORMALS, aiTextureType_HEIGHT}},
    {9, {aiTextureType_METALNESS, aiTextureType_METALNESS}},
    {11, {aiTextureType_OPACITY, aiTextureType_OPACITY}},
};

Color ToColor(const aiColor3D& c) { return {c.r, c.g, c.b}; }

// Takes only the first texture of the type. Each false return comes before texture is written to.
bool Texture(const aiMaterial& material, aiTextureType type, const std::wstring& folder, TextureRecord& texture) {
    aiString path;
    if (material.GetTextureCount(type) == 0 || material.GetTexture(type, 0, &path) != AI_SUCCESS) return false;
    // "*0" and the like name textures embedded in the file; there is no file to point at.
    if (path.length == 0 || path.data[0] == '*') return false;
    const std::wstring file = platform::Utf8ToWide(path.C_Str());
    texture.file = importers::InFolder(folder, file);
    aiUVTransform transform;
    if (material.Get(AI_MATKEY_UVTRANSFORM(type, 0), transform) == AI_SUCCESS) {
        texture.uOffset = transform.mTranslation.x;
        texture.vOffset = transform.mTranslation.y;
        texture.uTiling = transform.mScaling.x;
        texture.vTiling = transform.mScaling.y;
    }
    float blend = 1.0f;
    if (material.Get(AI_MATKEY_TEXBLEND(type, 0), blend) == AI_SUCCESS) texture.amount = blend;
    return true;
}

MaterialRecord Convert(const aiMaterial& material, const std::wstring& folder) {
    MaterialRecord record;
    aiString name;
    if (material.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) record.name = platform::Utf8ToWide(name.C_Str());
    aiColor3D color;
    if (material.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS) record.colorA = ToColor(color);
    if (material.Get(AI_MATKEY_COLOR_SPECULAR, color) == AI_SUCCESS) record.colorB = ToColor(color);
    if (material.Get(AI_MATKEY_COLOR_EMISSIVE, color) == AI_SUCCESS) {
        record.colorC = ToColor(color);
        // Black emission leaves valueB at 0, so only a material with an emissive colour gets 1.
        if (!color.IsBlack()) record.valueB = 1.0f;
    }
    float value = 0.0f;
    // An explicit roughness wins, held to 0 ... 1; shininess is converted only when there is none.
    if (material.Get(AI_MATKEY_ROUGHNESS_FACTOR, value) == AI_SUCCESS) record.valueA = std::clamp(value, 0.0f, 1.0f);
    else if (material.Get(AI_MATKEY_SHININESS, value) == AI_SUCCESS) record.valueA = importers::RoughnessFromNs(value);
    if (material.Get(AI_MATKEY_REFRACTI, value) == AI_SUCCESS) record.valueC = value;
    for (const KindSource& source : kKinds) {
        // The first type that gives a file wins. For kind 1 the base colour is used when the
        // diffuse texture is missing or embedded; a kind without any file gets no entry in the
        // map.
        for (aiTextureType type : source.types) {
            TextureRecord texture;
            if (Texture(material, type, folder, texture)) {
                record.textures[source.kind] = texture;
                break;
            }
        }
    }
    return record;
}

}  // namespace

// Records keep the scene's order, so record i belongs to scene material i; skipping one would
// shift those after it.
std::vector<MaterialRecord> ConvertMaterials(const aiScene& scene, const std::wstring& folder) {
    std::vector<MaterialRecord> records;
    records.reserve(scene.mNumMaterials);
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) records.push_back(Convert(*scene.mMaterials[i], folder));
    return records;
}

}  // namespace assimp
