#pragma once
// The body of a binary PLY file (either byte order), decoded in parallel blocks of records.
#include <string_view>

#include "importers/common/CallbackInterrupter.h"
#include "importers/ply/PlyHeader.h"
#include "importers/ply/PlyLayout.h"
#include "importers/ply/PlyMeshWriter.h"
#include "importers/ply/PlyReader.h"

namespace ply {

// The body runs from bodyStart to the end of file, and is read in blocks of records, a buffer per
// thread. Sizes the writer's mesh once the counts are known.
ReadResult ReadBinary(const Header& header, const Layout& layout, const importers::ByteSource& file,
                      uint64_t bodyStart, MeshWriter& writer, platform::Interrupter& progress);

}  // namespace ply
