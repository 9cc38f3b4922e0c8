#pragma once
// The ascii STL layout: "solid", then per facet "facet normal n n n", "outer loop", three
// "vertex x y z" lines, "endloop", "endfacet", and "endsolid". Several solids in one file
// become one mesh. Parsed in parallel chunks of lines.
#include <string_view>

#include "importers/common/ByteSource.h"
#include "importers/common/CallbackInterrupter.h"
#include "importers/stl/StlMeshWriter.h"
#include "importers/stl/StlReader.h"

namespace stl {

// The text runs from begin (past a byte-order mark) to the end of file and is parsed from line
// chunks read as the parse needs them, a buffer per thread. Progress runs from 5 to toPercent.
ReadResult ReadAscii(const importers::ByteSource& file, uint64_t begin, const importers::ImportOptions& options,
                     bool normals, bool faces, Mesh& mesh, platform::Interrupter& progress, int toPercent);

}  // namespace stl
