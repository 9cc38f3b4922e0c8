#pragma once
// Reads the materials of Wavefront MTL text into material records (the mapping is in
// importers/README.md). Statements are matched ignoring case; a statement that does not parse is
// skipped, so a damaged material file costs materials, never the mesh.
#include <string>
#include <string_view>
#include <vector>

#include "values/MaterialSet.h"
#include "importers/common/Roughness.h"

namespace importers {

// Appends one record per newmtl to materials and its name, as written (UTF-8), to names.
// Texture paths are resolved against folder (the MTL file's folder, ending in a separator, or
// empty); absolute texture paths are kept.
void ReadMtl(std::string_view text, std::wstring_view folder, std::vector<MaterialRecord>& materials,
             std::vector<std::string>& names);

}  // namespace importers
