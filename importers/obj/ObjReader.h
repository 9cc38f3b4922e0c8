#pragma once
// Reads Wavefront OBJ text into a host Mesh, in parallel. The text is cut into line chunks and
// read in two passes: Scan counts the elements of every chunk, so the mesh arrays are sized once
// and Read writes each element in place. Relative indices and the usemtl / s state carried across
// chunks come from the counts and the last statements of the chunks before. Each pass reads its
// chunks from the source as it parses them, so the reader holds a chunk per thread, never the
// whole text.
//
// Every o and g goes into the one mesh; polygons are split into triangles inside their outline
// (PolygonTriangulator: convex ones as a fan around the first corner); a face corner without a
// texture vertex or normal (while other faces have them) points at one default element appended
// to that array, and its normal face is left unspecified.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Mesh.h"
#include "importers/common/ByteSource.h"
#include "importers/common/ImportOptions.h"
#include "importers/common/CallbackInterrupter.h"

namespace importers {

class ObjReader {
public:
    // Reads bytes [begin, end) of source, which must outlive the reader. options: up axis, scale,
    // normals and uvs are applied.
    ObjReader(const ByteSource& source, uint64_t begin, uint64_t end, const ImportOptions& options);
    // Reads text in memory, which must outlive the reader.
    ObjReader(std::string_view text, const ImportOptions& options);
    ~ObjReader();

    // First pass (progress 5 ... 20, after the file was read). False on bad input or cancel, with
    // Error() saying why.
    bool Scan(platform::Interrupter& progress);
    // The mtllib entries in file order, as written.
    const std::vector<std::string>& MaterialLibraries() const { return libraries; }
    // Second pass (progress 20 ... 99) into mesh. A usemtl name gets the index of its first
    // equal in materialNames as its face material id; any other name, and faces before the
    // first usemtl, get id 0.
    bool Read(Mesh& mesh, const std::vector<std::string>& materialNames, platform::Interrupter& progress);

    const std::string& Error() const { return error; }
    // What Read doubts in a file it accepts: no faces, a last line without a line end.
    const std::vector<std::string>& Warnings() const { return warnings; }

    struct Chunk;  // the state of one line chunk, defined beside the parser

private:
    bool Fail(std::string reason);
    bool ChunksOk();
    uint64_t NewlinesBefore(uint64_t offset) const;

    std::unique_ptr<ByteSource> ownSource;  // for text in memory
    const ByteSource& source;
    uint64_t begin, end;
    ImportOptions options;
    std::vector<Chunk> chunks;
    std::vector<std::string> libraries;
    uint64_t numVerts = 0, numTVerts = 0, numNormals = 0, numFaces = 0;
    std::string error;
    std::vector<std::string> warnings;
};

}  // namespace importers
