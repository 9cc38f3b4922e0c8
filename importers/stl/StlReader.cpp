#include "importers/stl/StlReader.h"

#include <algorithm>
#include <string>

#include "importers/common/TextTokens.h"
#include "importers/stl/StlAscii.h"
#include "importers/stl/StlBinary.h"
#include "importers/stl/StlWeld.h"

namespace stl {

namespace {

// Ascii STL never holds a NUL; binary headers and facets nearly always do.
constexpr size_t kSniffBytes = 134;
// What is read to tell the kinds apart: enough for blank lines before "solid".
constexpr size_t kHeadBytes = 4096;

bool StartsWithSolid(std::string_view file) {
    file = importers::WithoutByteOrderMark(file);
    const size_t start = file.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && file.substr(start, 5) == "solid";
}

}  // namespace

bool IsBinary(std::string_view head, uint64_t size) {
    if (size < kBinaryHeaderBytes || head.size() < kBinaryHeaderBytes) return false;
    // Many binary writers start the header with "solid" too, so the size decides first.
    const uint64_t counted = kBinaryHeaderBytes + uint64_t(BinaryFacetCount(head)) * kBinaryFacetBytes;
    // A "solid" file with NUL bytes is binary when its count fits, so a count lower than the data
    // is still read as binary; otherwise ascii reading says what is wrong with it.
    return counted == size || !StartsWithSolid(head) ||
           (counted < size && head.substr(0, kSniffBytes).find('\0') != std::string_view::npos);
}

ReadResult Read(const importers::ByteSource& file, Mesh& mesh, const importers::ImportOptions& options, bool weld,
                platform::Interrupter& progress) {
    ReadResult result;
    // The head decides the kind: the header and count, "solid" after blanks, NUL bytes.
    std::string head(static_cast<size_t>(std::min<uint64_t>(file.Size(), kHeadBytes)), '\0');
    if (!file.ReadAt(0, head.size(), head.data())) return {false, file.Problem(), {}};
    // Welding takes longer than reading: it gets the larger part of the progress, so that its
    // reports come as often as the reading's.
    const int readTo = weld ? 40 : 90;
    if (IsBinary(head, file.Size())) {
        result = ReadBinary(file, options, options.normals, !weld, mesh, progress, readTo);
    } else if (StartsWithSolid(head)) {
        const uint64_t begin = head.size() - importers::WithoutByteOrderMark(head).size();
        result = ReadAscii(file, begin, options, options.normals, !weld, mesh, progress, readTo);
    } else {
        result.error = "not an STL file";
    }
    if (result.ok && mesh.getNumVerts() == 0) result = {false, "no facets", {}};
    if (result.ok && weld && !Weld(mesh, progress, readTo, 99)) result = {false, "cancelled", {}};
    return result;
}

ReadResult Read(std::string_view file, Mesh& mesh, const importers::ImportOptions& options, bool weld,
                platform::Interrupter& progress) {
    return Read(importers::TextSource(file), mesh, options, weld, progress);
}

}  // namespace stl
