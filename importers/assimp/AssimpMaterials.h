#pragma once
// Assimp's materials as material records: diffuse -> colorA, specular -> colorB, emissive ->
// colorC (valueB 1 when not black), roughness (or else shininess) -> valueA, refraction index
// -> valueC, and the first texture of each kind the records know (see importers/README.md).
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "values/MaterialSet.h"

namespace assimp {

// One record per material of scene, in its order. Relative texture paths are resolved against
// folder (the model's folder, ending in a separator); textures inside the file are skipped.
std::vector<MaterialRecord> ConvertMaterials(const aiScene& scene, const std::wstring& folder);

}  // namespace assimp
