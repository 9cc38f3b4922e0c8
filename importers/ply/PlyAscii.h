#pragma once
// The body of an ascii PLY file, one record per line, parsed in parallel chunks of lines.
#include <string_view>

#include "importers/common/ImportProgress.h"
#include "importers/ply/PlyHeader.h"
#include "importers/ply/PlyLayout.h"
#include "importers/ply/PlyMeshWriter.h"
#include "importers/ply/PlyReader.h"

namespace ply {

// body: the text after end_header. Blank lines are not records. Sizes the writer's mesh.
ReadResult ReadAscii(const Header& header, const Layout& layout, std::string_view body, MeshWriter& writer,
                     importers::ImportProgress& progress);

}  // namespace ply
