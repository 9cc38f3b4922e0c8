/*
 * Parses the body of an ASCII PLY file into the mesh in parallel, one line chunk per task. A first
 * pass only counts records and line ends, and running sums over those counts tell each chunk which
 * record and line it starts at. The second pass can then parse every chunk on its own, writing
 * vertices straight to their final index while triangles collect in per-chunk lists, because their
 * number is unknown until the faces are parsed. A third pass places those lists one after another
 * in the mesh. The passes share the ChunkResult array, and each relies on the sums made after the
 * one before.
 */
#include "importers/ply/PlyAscii.h"

#include <tbb/enumerable_thread_specific.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "importers/common/LineChunks.h"
#include "importers/common/TextTokens.h"

namespace ply {

namespace {

using importers::ReadWholeNumber;

// The next line of [p, end): its end (at the "\n" or end) and whether it holds anything but blanks.
inline const char* LineEnd(const char* p, const char* end) {
    const void* newline = std::memchr(p, '\n', static_cast<size_t>(end - p));
    return newline ? static_cast<const char*>(newline) : end;
}

inline bool IsBlankLine(const char* p, const char* lineEnd) {
    return importers::SkipBlanks(p, lineEnd) == lineEnd;
}

// Skips one token of a property nobody reads; false when the line has no more tokens.
inline bool SkipToken(const char*& p, const char* end) {
    // An empty token means the line ended before the property had its value, which callers treat
    // as a malformed record.
    const char* begin = importers::SkipBlanks(p, end);
    p = importers::TokenEnd(begin, end);
    return p > begin;
}


// The edge flags do double duty: besides edge display, they tell pass 3 where one face's fan ends
// and the next begins.
struct Triangle {
    uint32_t v[3];
    uint32_t edges;
};

// What one chunk found: its records, then its triangles and the first error it met.
struct ChunkResult {
    // Pass 1 stores the range so that pass 2 can read the same bytes again without searching for
    // line boundaries.
    uint64_t offset = 0, size = 0;  // where the chunk lies in the file
    int64_t records = 0;
    // Filled in between the passes, from the record counts of all earlier chunks.
    int64_t firstRecord = 0;
    uint64_t lines = 0, firstLine = 0;  // its line ends, and those of the chunks before
    std::vector<Triangle> triangles;
    std::string error;
    uint64_t errorLine = 0;  // in the chunk, from 0: the record the error is about
    bool readFailed = false;
};

// Why a record did not parse, beyond "malformed": the token that is no number (or no integer), or
// the values past the record's properties.
std::string TokenProblem(const char* p, const char* end, bool integer) {
    // Needs p to stand at the offending token. With nothing left on the line the result is empty,
    // so the message stays a plain "malformed ...". The quoted token is cut to 40 characters to
    // keep the message short.
    const std::string_view token = importers::ReadToken(p, end);
    if (token.empty()) return {};
    return ": " + std::string(token.substr(0, 40)) + (integer ? " is not an integer" : " is not a number");
}

}  // namespace

// Failure or cancellation after the vertices were sized leaves the writer partly filled, so the
// mesh is complete only when the result is ok.
ReadResult ReadAscii(const Header& header, const Layout& layout, const importers::ByteSource& file,
                     uint64_t bodyStart, MeshWriter& writer, platform::Interrupter& progress) {
    ReadResult result;
    const uint64_t bodyEnd = file.Size();
    const size_t chunkCount = importers::LineChunkCount(bodyStart, bodyEnd);
    std::vector<ChunkResult> chunkResults(chunkCount);
    // One buffer per thread serves both reading passes; the text is not kept between them but read
    // a second time.
    tbb::enumerable_thread_specific<std::vector<char>> buffers;
    const auto readFailure = [&] {
        result.error = file.Problem();
        if (result.error.empty()) result.error = "cannot read the file";
        return result;
    };

    // Pass 1: where each chunk lies, and its records (one per non-blank line) and lines, so each
    // chunk knows its first record and line.
    if (!importers::ForEachChunk(chunkCount, progress, 5, 15, [&](size_t c) {
            ChunkResult& chunk = chunkResults[c];
            importers::SourceChunk piece;
            if (!importers::ReadLineChunk(file, bodyStart, bodyEnd, c, buffers.local(), piece)) {
                chunk.readFailed = true;
                return;
            }
            chunk.offset = piece.offset;
            chunk.size = piece.text.size();
            const char* p = piece.text.data();
            const char* const end = p + piece.text.size();
            while (p < end) {
                const char* lineEnd = LineEnd(p, end);
                if (!IsBlankLine(p, lineEnd)) ++chunk.records;
                // Adds one only when the line has a line end, so a last line without one is a
                // record but not a counted line end.
                chunk.lines += lineEnd < end;
                p = lineEnd + 1;
            }
        })) {
        result.error = "cancelled";
        return result;
    }
    // A chunk that could not be read has no counts, which would shift the start of every later
    // chunk, so this is ruled out before summing.
    if (std::any_of(chunkResults.begin(), chunkResults.end(), [](const ChunkResult& c) { return c.readFailed; }))
        return readFailure();
    int64_t total = 0;
    uint64_t lines = 0;
    for (ChunkResult& chunk : chunkResults) {
        chunk.firstRecord = total;
        chunk.firstLine = lines;
        total += chunk.records;
        lines += chunk.lines;
    }
    // The records of element e are [elementFirst[e], elementFirst[e + 1]).
    std::vector<int64_t> elementFirst(header.elements.size() + 1, 0);
    for (size_t e = 0; e < header.elements.size(); ++e) {
        const uint64_t count = header.elements[e].count;
        // Compared unsigned, before the cast, so a huge count in the header cannot overflow the
        // sum. With 7 records and a header of 4 vertices and 5 faces, elementFirst[1] is 4, and 5
        // > 3 gives "but 3 records follow".
        if (count > static_cast<uint64_t>(total - elementFirst[e])) {
            const int64_t left = total - elementFirst[e];
            result.error = "header claims " + header.elements[e].Claimed() + " but " + std::to_string(left) +
                           (left == 1 ? " record follows" : " records follow");
            return result;
        }
        elementFirst[e + 1] = elementFirst[e] + static_cast<int64_t>(count);
    }
    if (const int64_t extra = total - elementFirst.back(); extra > 0)
        result.warnings.push_back(std::to_string(extra) + (extra == 1 ? " record" : " records") +
                                  " after the header's elements (not read)");
    const int64_t vertexCount = static_cast<int64_t>(header.elements[layout.vertexElement].count);
    // The limit makes the cast to int below lossless, and every index accepted by parseFace fits
    // in uint32_t.
    if (vertexCount > INT_MAX) {
        result.error = "too many vertices";
        return result;
    }
    // Must come before pass 2, where the threads store vertices by index. Each record belongs to
    // one line of one chunk, so no two threads set the same vertex.
    writer.SizeVertices(static_cast<int>(vertexCount));

    const Element& vertexElement = header.elements[layout.vertexElement];
    const VertexSlots slots = MapVertexProperties(header, layout, writer.Used());

    // Values past a record's properties mean the header and the body disagree.
    const auto endsAfterProperties = [](const char* p, const char* end, const Element& element, std::string& why) {
        if (IsBlankLine(p, end)) return true;
        why = ": more values than its " + std::to_string(element.properties.size()) +
              (element.properties.size() == 1 ? " property" : " properties");
        return false;
    };
    const auto parseVertex = [&](const char* p, const char* end, int64_t v, std::string& why) {
        VertexValues values;
        // p moves along the line from property to property, so unused ones must be skipped too or
        // later values would be read from the wrong column.
        for (size_t k = 0; k < vertexElement.properties.size(); ++k) {
            const Property& property = vertexElement.properties[k];
            if (property.isList) {
                int64_t n = 0;
                // The comma expression stores the reason in why and then returns false.
                if (!ReadWholeNumber(p, end, n) || n < 0) return why = TokenProblem(p, end, true), false;
                // Stops at the first missing token, so an oversized list count costs no more than
                // the length of the line.
                for (int64_t i = 0; i < n; ++i)
                    if (!SkipToken(p, end)) return false;
            } else if (slots.slot[k] >= 0) {
                float value = 0.0f;
                if (!ReadWholeNumber(p, end, value)) return why = TokenProblem(p, end, false), false;
                values.slot[slots.slot[k]] = value * slots.factor[k];
            } else if (!SkipToken(p, end)) {
                return false;
            }
        }
        // Checked before SetVertex, so a record with too many values never reaches the mesh.
        if (!endsAfterProperties(p, end, vertexElement, why)) return false;
        writer.SetVertex(v, values);
        return true;
    };

    const Element* faceElement = layout.faceElement >= 0 ? &header.elements[layout.faceElement] : nullptr;
    // Appends the fan of one face line to triangles; false on a malformed line or a bad index
    // (which badIndex then holds).
    const auto parseFace = [&](const char* p, const char* end, std::vector<Triangle>& triangles,
                               std::optional<int64_t>& badIndex, std::string& why) {
        for (size_t k = 0; k < faceElement->properties.size(); ++k) {
            const Property& property = faceElement->properties[k];
            if (!property.isList) {
                if (!SkipToken(p, end)) return false;
                continue;
            }
            int64_t n = 0;
            if (!ReadWholeNumber(p, end, n) || n < 0) return why = TokenProblem(p, end, true), false;
            if (static_cast<int>(k) != layout.faceIndices) {
                for (int64_t i = 0; i < n; ++i)
                    if (!SkipToken(p, end)) return false;
                continue;
            }
            uint32_t first = 0, previous = 0;
            for (int64_t i = 0; i < n; ++i) {
                int64_t index = 0;
                if (!ReadWholeNumber(p, end, index)) return why = TokenProblem(p, end, true), false;
                if (index < 0 || index >= vertexCount) return badIndex = index, false;
                const uint32_t corner = static_cast<uint32_t>(index);
                if (i == 0) first = corner;
                // From the third index on, each one closes a triangle with the first and the
                // previous corner: 0 1 2 3 4 gives (0,1,2), (0,2,3), (0,3,4). A list of fewer than
                // three indices is accepted and adds no triangle.
                if (i >= 2)
                    triangles.push_back({{first, previous, corner},
                                         MeshWriter::FanEdges(static_cast<uint32_t>(i - 1), static_cast<uint32_t>(n))});
                previous = corner;
            }
        }
        return endsAfterProperties(p, end, *faceElement, why);
    };

    // Pass 2: parse every record where its element says; vertices straight into the mesh, the
    // triangles of each chunk into the chunk's own list.
    const int vertexElementIndex = layout.vertexElement;
    if (!importers::ForEachChunk(chunkCount, progress, 15, 85, [&](size_t c) {
            ChunkResult& chunk = chunkResults[c];
            std::vector<char>& buffer = buffers.local();
            buffer.resize(static_cast<size_t>(chunk.size));
            if (chunk.size > 0 && !file.ReadAt(chunk.offset, buffer.size(), buffer.data())) {
                chunk.readFailed = true;
                return;
            }
            const char* p = buffer.data();
            const char* const end = p + buffer.size();
            int64_t record = chunk.firstRecord;
            // Finds the last element starting at or before the record, passing over empty ones.
            // With 3 vertices and 2 faces, elementFirst is {0, 3, 5}: record 3 gives element 1,
            // and record 5 gives 2, past the last element, so the loop is skipped.
            size_t element = std::upper_bound(elementFirst.begin(), elementFirst.end(), record) - elementFirst.begin() - 1;
            while (p < end && element < header.elements.size()) {
                const char* lineEnd = LineEnd(p, end);
                // Blank lines do not advance record, matching the count of pass 1; if the two
                // differed, records would land in the wrong element.
                if (!IsBlankLine(p, lineEnd)) {
                    while (element < header.elements.size() && record >= elementFirst[element + 1]) ++element;
                    if (element >= header.elements.size()) break;
                    bool ok = true;
                    std::optional<int64_t> badIndex;
                    std::string why;
                    // Records of other elements match neither branch and are stepped over without
                    // checking their contents.
                    if (static_cast<int>(element) == vertexElementIndex)
                        ok = parseVertex(p, lineEnd, record - elementFirst[element], why);
                    else if (static_cast<int>(element) == layout.faceElement)
                        ok = parseFace(p, lineEnd, chunk.triangles, badIndex, why);
                    if (!ok) {
                        const int64_t inElement = record - elementFirst[element];
                        const std::string name = header.elements[element].name + " record " + std::to_string(inElement);
                        chunk.error = badIndex ? IndexOutOfRange(inElement, *badIndex, static_cast<uint64_t>(vertexCount))
                                               : "malformed " + name + why;
                        // The line ends before p give the line within the chunk, blank lines
                        // included.
                        chunk.errorLine = static_cast<uint64_t>(std::count(static_cast<const char*>(buffer.data()), p, '\n'));
                        // Ends only this chunk; the others still run and keep their own first
                        // error.
                        return;
                    }
                    ++record;
                }
                p = lineEnd + 1;
            }
        })) {
        result.error = "cancelled";
        return result;
    }
    if (std::any_of(chunkResults.begin(), chunkResults.end(), [](const ChunkResult& c) { return c.readFailed; }))
        return readFailure();
    int64_t triangles = 0;
    std::vector<int64_t> firstTriangle(chunkCount);
    for (size_t c = 0; c < chunkCount; ++c) {
        if (!chunkResults[c].error.empty()) {
            const uint64_t line = header.bodyLine + chunkResults[c].firstLine + chunkResults[c].errorLine;
            result.error = "line " + std::to_string(line) + ": " + chunkResults[c].error;
            return result;
        }
        // Chunks with 4, 0 and 3 triangles start at 0, 4 and 4, so pass 3 can write them in
        // parallel without overlap.
        firstTriangle[c] = triangles;
        triangles += static_cast<int64_t>(chunkResults[c].triangles.size());
    }
    if (triangles > INT_MAX) {
        result.error = "too many triangles";
        return result;
    }

    // Pass 3: the chunks' triangles into the mesh, in file order.
    writer.SizeFaces(static_cast<int>(triangles));
    if (!importers::ForEachChunk(chunkCount, progress, 85, 95, [&](size_t c) {
            int64_t face = firstTriangle[c];
            const std::vector<Triangle>& fans = chunkResults[c].triangles;
            PolygonScratch scratch;
            for (size_t first = 0; first < fans.size();) {
                // A fan's first triangle shows edge A and its last edge C; a lone triangle both.
                size_t last = first;
                if (fans[first].edges & EDGE_A)
                    while (last + 1 < fans.size() && !(fans[last].edges & EDGE_C)) ++last;
                if (last == first) {
                    const Triangle& t = fans[first];
                    writer.SetTriangle(face++, t.v[0], t.v[1], t.v[2], t.edges);
                } else {
                    // Rebuilds the outline from the fan: the first two corners, then the last
                    // corner of each triangle. (0,1,2), (0,2,3), (0,3,4) become 0 1 2 3 4 again. A
                    // fan never spans two chunks, since a face is a single line.
                    scratch.corners.assign({fans[first].v[0], fans[first].v[1]});
                    for (size_t k = first; k <= last; ++k) scratch.corners.push_back(fans[k].v[2]);
                    const uint32_t n = static_cast<uint32_t>(scratch.corners.size());
                    writer.SetPolygon(face, scratch.corners.data(), n, scratch);
                    // A polygon of n corners takes n - 2 triangles, as many as its fan had, so the
                    // starts computed from the fans still hold.
                    face += n - 2;
                }
                first = last + 1;
            }
            chunkResults[c].triangles = {};
        })) {
        result.error = "cancelled";
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace ply
