#include "importers/stl/StlAscii.h"

#include <tbb/enumerable_thread_specific.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "importers/common/LineChunks.h"
#include "importers/common/TextTokens.h"

namespace stl {

namespace {

// What one chunk of lines holds, in its order.
struct Chunk {
    std::vector<Point3> corners;
    std::vector<Point3> normals;
    // Grows in step with normals, one entry per facet line. It counts from the chunk's own start
    // because the corners before that are unknown while chunks parse in parallel.
    std::vector<uint32_t> normalAt;  // corners of this chunk before each facet line
    int64_t firstCorner = 0, firstFacet = 0;
    std::string error;
};

bool ReadPoint(const char*& p, const char* end, Point3& point) {
    return importers::ReadNumber(p, end, point.x) && importers::ReadNumber(p, end, point.y) &&
           importers::ReadNumber(p, end, point.z) && importers::SkipBlanks(p, end) == end;
}

void ParseChunk(std::string_view text, Chunk& chunk) {
    // A damaged binary file whose header starts with "solid" must not pass for an empty solid.
    if (text.find('\0') != std::string_view::npos) {
        chunk.error = "binary data in an ascii STL file";
        return;
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const void* newline = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* lineEnd = newline ? static_cast<const char*>(newline) : end;
        const std::string_view keyword = importers::ReadToken(p, lineEnd);
        bool ok = true;
        if (keyword == "vertex") {
            // The point is appended before it is read, so a bad line leaves a partial one; the
            // chunk's error then refuses the file before anything is written.
            ok = ReadPoint(p, lineEnd, chunk.corners.emplace_back());
        } else if (keyword == "facet") {
            chunk.normalAt.push_back(static_cast<uint32_t>(chunk.corners.size()));
            ok = importers::ReadToken(p, lineEnd) == "normal" && ReadPoint(p, lineEnd, chunk.normals.emplace_back());
        } else {
            ok = keyword.empty() || keyword == "outer" || keyword == "endloop" || keyword == "endfacet" ||
                 keyword == "solid" || keyword == "endsolid";
        }
        if (!ok) {
            chunk.error = "malformed line: " + std::string(keyword);
            return;
        }
        p = lineEnd + 1;
    }
}

// Whether the last line that is not blank is an endsolid line, read from the end in growing pieces
// (blank lines may follow it). False also when the tail cannot be read; the parse meets that too.
bool EndsWithEndsolid(const importers::ByteSource& file, uint64_t begin, uint64_t end) {
    std::string tail;
    for (uint64_t size = 4096;; size *= 2) {
        const uint64_t from = end - std::min(size, end - begin);
        tail.resize(static_cast<size_t>(end - from));
        if (!file.ReadAt(from, tail.size(), tail.data())) return false;
        const size_t last = tail.find_last_not_of(" \t\r\n");
        const size_t lineStart = last == std::string::npos ? std::string::npos : tail.find_last_of('\n', last);
        // The line is whole when its start is in the piece or the piece starts the text.
        if (lineStart == std::string::npos && from > begin) continue;
        if (last == std::string::npos) return false;
        const std::string_view line = std::string_view(tail).substr(lineStart == std::string::npos ? 0 : lineStart + 1);
        const size_t word = line.find_first_not_of(" \t");
        return word != std::string_view::npos && line.substr(word, 8) == "endsolid";
    }
}

}  // namespace

ReadResult ReadAscii(const importers::ByteSource& file, uint64_t begin, const importers::ImportOptions& options,
                     bool normals, bool faces, Mesh& mesh, platform::Interrupter& progress, int toPercent) {
    ReadResult result;
    const int parsed = 5 + (toPercent - 5) * 2 / 3;  // parsing is most of the read
    const uint64_t end = file.Size();
    std::vector<Chunk> chunks(importers::LineChunkCount(begin, end));
    tbb::enumerable_thread_specific<std::vector<char>> buffers;
    std::atomic<bool> readFailed{false};
    if (!importers::ForEachChunk(chunks.size(), progress, 5, parsed, [&](size_t c) {
            importers::SourceChunk piece;
            if (importers::ReadLineChunk(file, begin, end, c, buffers.local(), piece))
                ParseChunk(piece.text, chunks[c]);
            else
                readFailed = true;
        })) {
        result.error = "cancelled";
        return result;
    }
    if (readFailed) return {false, file.Problem().empty() ? "cannot read the file" : file.Problem(), {}};
    // Every facet line must come just before its three corners, across chunk borders too.
    int64_t corners = 0, facets = 0;
    bool anyNormal = false;
    for (Chunk& chunk : chunks) {
        if (!chunk.error.empty()) {
            result.error = chunk.error;
            return result;
        }
        for (size_t k = 0; k < chunk.normalAt.size(); ++k) {
            if (corners + chunk.normalAt[k] != 3 * (facets + static_cast<int64_t>(k))) {
                result.error = "a facet without three vertices";
                return result;
            }
            anyNormal = anyNormal || chunk.normals[k] != Point3();
        }
        chunk.firstCorner = corners;
        chunk.firstFacet = facets;
        corners += static_cast<int64_t>(chunk.corners.size());
        facets += static_cast<int64_t>(chunk.normals.size());
    }
    if (corners != 3 * facets) {
        result.error = "a facet without three vertices";
        return result;
    }
    if (facets > INT_MAX / 3) {
        result.error = "too many facets";
        return result;
    }
    MeshWriter writer(mesh, options, normals && anyNormal, faces);
    writer.Size(static_cast<int>(facets));
    // A chunk writes the facets whose facet line it holds; their corners may lie in the next.
    if (!importers::ForEachChunk(chunks.size(), progress, parsed, toPercent, [&](size_t c) {
            const Chunk& chunk = chunks[c];
            size_t next = c;  // the chunk that holds the corners being read
            const auto corner = [&](int64_t global) -> const Point3& {
                while (global >= chunks[next].firstCorner + static_cast<int64_t>(chunks[next].corners.size())) ++next;
                return chunks[next].corners[static_cast<size_t>(global - chunks[next].firstCorner)];
            };
            for (size_t k = 0; k < chunk.normals.size(); ++k) {
                const int64_t t = chunk.firstFacet + static_cast<int64_t>(k);
                const Point3 v[3] = {corner(3 * t), corner(3 * t + 1), corner(3 * t + 2)};
                writer.Set(t, chunk.normals[k], v);
            }
        })) {
        result.error = "cancelled";
        return result;
    }
    result.ok = true;
    if (!EndsWithEndsolid(file, begin, end)) result.warning = "the file ends without endsolid: it may be cut short";
    return result;
}

}  // namespace stl
