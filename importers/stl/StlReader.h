#pragma once
// Reads an STL file, binary or ascii, into one material-free host mesh. Without welding each
// facet has its own three vertices (the fast path); with it, vertices whose positions have the
// same bits are merged, in the order of first appearance. Facet normals become specified
// normals, one per facet, unless the file's normals are all zero or normals are switched off.
#include <string>
#include <string_view>

#include "host/Mesh.h"
#include "importers/common/ByteSource.h"
#include "importers/common/ImportOptions.h"
#include "importers/common/CallbackInterrupter.h"

namespace stl {

struct ReadResult {
    bool ok = false;
    std::string error;    // why the file was refused; "cancelled" after a cancel
    std::string warning;  // what a successful read doubts; empty when nothing
};

// A binary file is recognised by its size (84 bytes plus 50 per facet of the header's count),
// whatever its first bytes say; otherwise a file that starts with "solid" (after an optional
// UTF-8 byte-order mark) is ascii, unless a NUL byte in its first facet's worth of bytes and a
// count lower than its data show a binary file whose count is short.
// head: the file's first bytes (at least its first 134 when it has them), size: all of its bytes.
bool IsBinary(std::string_view head, uint64_t size);

// On failure the mesh holds partial data and is discarded by the caller. A binary file is read in
// blocks of facets straight into the mesh's arrays, an ascii one in line chunks.
ReadResult Read(const importers::ByteSource& file, Mesh& mesh, const importers::ImportOptions& options, bool weld,
                platform::Interrupter& progress);
// The same for a file in memory.
ReadResult Read(std::string_view file, Mesh& mesh, const importers::ImportOptions& options, bool weld,
                platform::Interrupter& progress);

}  // namespace stl
