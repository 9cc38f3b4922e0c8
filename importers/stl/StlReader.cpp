#include "importers/stl/StlReader.h"

#include "importers/common/TextTokens.h"
#include "importers/stl/StlAscii.h"
#include "importers/stl/StlBinary.h"
#include "importers/stl/StlWeld.h"

namespace stl {

namespace {

// Ascii STL never holds a NUL; binary headers and facets nearly always do.
constexpr size_t kSniffBytes = 134;

bool StartsWithSolid(std::string_view file) {
    file = importers::WithoutByteOrderMark(file);
    const size_t start = file.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && file.substr(start, 5) == "solid";
}

}  // namespace

bool IsBinary(std::string_view file) {
    if (file.size() < kBinaryHeaderBytes) return false;
    // Many binary writers start the header with "solid" too, so the size decides first.
    const uint64_t counted = kBinaryHeaderBytes + uint64_t(BinaryFacetCount(file)) * kBinaryFacetBytes;
    // A "solid" file with NUL bytes is binary when its count fits, so a count lower than the data
    // is still read as binary; otherwise ascii reading says what is wrong with it.
    return counted == file.size() || !StartsWithSolid(file) ||
           (counted < file.size() && file.substr(0, kSniffBytes).find('\0') != std::string_view::npos);
}

ReadResult Read(std::string_view file, Mesh& mesh, const importers::ImportOptions& options, bool weld,
                importers::ImportProgress& progress) {
    ReadResult result;
    // Welding takes longer than reading: it gets the larger part of the progress, so that its
    // reports come as often as the reading's.
    const int readTo = weld ? 40 : 90;
    if (IsBinary(file)) result = ReadBinary(file, options, options.normals, !weld, mesh, progress, readTo);
    else if (StartsWithSolid(file)) result = ReadAscii(importers::WithoutByteOrderMark(file), options, options.normals, !weld, mesh, progress, readTo);
    else result.error = "not an STL file";
    if (result.ok && mesh.getNumVerts() == 0) result = {false, "no facets", {}};
    if (result.ok && weld && !Weld(mesh, progress, readTo, 99)) result = {false, "cancelled", {}};
    return result;
}

}  // namespace stl
