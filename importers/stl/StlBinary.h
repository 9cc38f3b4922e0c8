#pragma once
// The binary STL layout: an 80-byte header, a little-endian facet count, then 50 bytes per
// facet (normal, three corners as float32, a 16-bit attribute word nobody agrees on).
#include <string_view>

#include "importers/common/ByteSource.h"
#include "importers/common/CallbackInterrupter.h"
#include "importers/stl/StlMeshWriter.h"
#include "importers/stl/StlReader.h"

namespace stl {

inline constexpr size_t kBinaryHeaderBytes = 84;
inline constexpr size_t kBinaryFacetBytes = 50;

// The facets of file, read in blocks, a buffer per thread, and decoded in parallel straight into
// the mesh. normals: whether the writer gives specified normals. Progress runs from 5 to toPercent.
ReadResult ReadBinary(const importers::ByteSource& file, const importers::ImportOptions& options, bool normals,
                      bool faces, Mesh& mesh, platform::Interrupter& progress, int toPercent);

// Facet count of a binary file from its first bytes (the header's word); 0 when they are shorter
// than the header.
uint32_t BinaryFacetCount(std::string_view head);

}  // namespace stl
