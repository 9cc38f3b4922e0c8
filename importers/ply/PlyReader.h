#pragma once
// Reads a whole PLY file (ascii, binary little- or big-endian) into a host mesh: positions,
// normals, colours (channel 0) and texture coordinates (channel 1) of the vertex element, the
// polygons of the face element split into triangles inside their outline (PolygonTriangulator).
// Other elements and properties are skipped.
#include <string>
#include <string_view>
#include <vector>

#include "host/Mesh.h"
#include "importers/common/ByteSource.h"
#include "importers/common/ImportOptions.h"
#include "importers/common/CallbackInterrupter.h"

namespace ply {

struct ReadResult {
    bool ok = false;
    std::string error;  // why the file was refused; "cancelled" after a cancel
    std::vector<std::string> warnings;  // what a file that was read leaves in doubt
};

// options: normals and uvs switch those channels off, up and scale turn and scale positions
// and normals into the host's frame. On failure the mesh holds partial data and is discarded.
// The file is read in pieces: its header, then the body, binary in blocks of records straight into
// the mesh's arrays, ascii in line chunks, a buffer per thread.
ReadResult Read(const importers::ByteSource& file, Mesh& mesh, const importers::ImportOptions& options,
                platform::Interrupter& progress);
// The same for a file in memory.
ReadResult Read(std::string_view file, Mesh& mesh, const importers::ImportOptions& options,
                platform::Interrupter& progress);

}  // namespace ply
