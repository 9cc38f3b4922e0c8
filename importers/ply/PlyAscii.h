#pragma once
// The body of an ascii PLY file, one record per line, parsed in parallel chunks of lines.
#include <string_view>

#include "importers/common/ByteSource.h"
#include "importers/common/CallbackInterrupter.h"
#include "importers/ply/PlyHeader.h"
#include "importers/ply/PlyLayout.h"
#include "importers/ply/PlyMeshWriter.h"
#include "importers/ply/PlyReader.h"

namespace ply {

// The body runs from bodyStart to the end of file and is read in line chunks as each pass needs
// them, a buffer per thread. Blank lines are not records. Sizes the writer's mesh.
ReadResult ReadAscii(const Header& header, const Layout& layout, const importers::ByteSource& file,
                     uint64_t bodyStart, MeshWriter& writer, platform::Interrupter& progress);

}  // namespace ply
