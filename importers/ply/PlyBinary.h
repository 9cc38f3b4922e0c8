#pragma once
// The body of a binary PLY file (either byte order), decoded in parallel blocks of records.
#include <string_view>

#include "importers/common/ImportProgress.h"
#include "importers/ply/PlyHeader.h"
#include "importers/ply/PlyLayout.h"
#include "importers/ply/PlyMeshWriter.h"
#include "importers/ply/PlyReader.h"

namespace ply {

// body: the bytes after end_header. Sizes the writer's mesh once the counts are known.
ReadResult ReadBinary(const Header& header, const Layout& layout, std::string_view body, MeshWriter& writer,
                      importers::ImportProgress& progress);

}  // namespace ply
