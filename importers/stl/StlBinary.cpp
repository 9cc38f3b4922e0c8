/*
 * Decodes a binary STL body into the host mesh. ReadBinary first holds the header's facet count
 * against the file's size, then looks for a normal that is not zero, since the writer must know
 * about normals before it sizes its arrays. Only then do parallel tasks each load one block of
 * facets into their thread's buffer and pass them to the writer under their index in the file. No
 * two blocks share a facet, so the tasks need no lock; the one thing they all write is the
 * readFailed flag.
 */
#include "importers/stl/StlBinary.h"

#include <tbb/enumerable_thread_specific.h>

#include <algorithm>
#include <atomic>
#include <vector>
#include <bit>
#include <climits>
#include <cstring>

#include "importers/common/LineChunks.h"

namespace stl {

namespace {

// A full block is 16384 * 50 = 819200 bytes, which bounds each thread's buffer.
constexpr int64_t kBlockFacets = 16384;  // facets per parallel task

inline uint32_t LoadU32(const char* p) {
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    return value;
}

// Facets are 50 bytes apart, so their floats are often unaligned: copy the bytes, never cast the
// pointer. The short branch relies on Point3 being three packed floats.
inline Point3 LoadPoint(const char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        Point3 point;
        std::memcpy(&point, p, sizeof point);
        return point;
    } else {
        float xyz[3];
        for (int i = 0; i < 3; ++i) xyz[i] = std::bit_cast<float>(LoadU32(p + 4 * i));
        return {xyz[0], xyz[1], xyz[2]};
    }
}

}  // namespace

uint32_t BinaryFacetCount(std::string_view head) {
    return head.size() < kBinaryHeaderBytes ? 0 : LoadU32(head.data() + 80);
}

ReadResult ReadBinary(const importers::ByteSource& file, const importers::ImportOptions& options, bool normals,
                      bool faces, Mesh& mesh, platform::Interrupter& progress, int toPercent) {
    ReadResult result;
    char header[kBinaryHeaderBytes];
    if (file.Size() < kBinaryHeaderBytes) {
        result.error = "not an STL file";
        return result;
    }
    if (!file.ReadAt(0, sizeof header, header)) return {false, file.Problem(), {}};
    const uint64_t facets = BinaryFacetCount({header, sizeof header});
    const uint64_t bodyBytes = file.Size() - kBinaryHeaderBytes;
    // What the count says against what the file holds, in bytes and in triangles.
    const auto triangles = [](uint64_t n) { return std::to_string(n) + (n == 1 ? " triangle" : " triangles"); };
    const std::string counted = "the header counts " + triangles(facets) + " (" +
                                std::to_string(kBinaryHeaderBytes + facets * kBinaryFacetBytes) +
                                " bytes) but the file holds " + std::to_string(file.Size()) + " bytes, room for " +
                                triangles(bodyBytes / kBinaryFacetBytes);
    // This must come before the subtraction below, which would wrap for a count too high. With 184
    // bytes the body is 100, room for 2: a count of 3 is refused, a count of 1 leaves 50 extra
    // bytes and a warning.
    if (facets > bodyBytes / kBinaryFacetBytes) {
        result.error = counted + ": it is cut short or its count is wrong";
        return result;
    }
    if (const uint64_t extra = bodyBytes - facets * kBinaryFacetBytes; extra > 0)
        result.warning = counted + ": the " + std::to_string(extra) + " bytes after them are not read";
    // Each facet takes three vertices and the writer sizes them with an int, so 3 * facets must
    // fit one.
    if (facets > INT_MAX / 3) {
        result.error = "too many facets";
        return result;
    }
    const int64_t count = static_cast<int64_t>(facets);
    // Rounded up so that a partial last block counts: 16385 facets make 2 blocks, 0 facets make
    // none.
    const size_t blocks = static_cast<size_t>((count + kBlockFacets - 1) / kBlockFacets);
    tbb::enumerable_thread_specific<std::vector<char>> buffers;
    std::atomic<bool> readFailed{false};
    // A block's facets in this thread's buffer; null when they cannot be read.
    const auto readBlock = [&](int64_t block) -> const char* {
        const int64_t begin = block * kBlockFacets, end = std::min(begin + kBlockFacets, count);
        std::vector<char>& buffer = buffers.local();
        buffer.resize(static_cast<size_t>(end - begin) * kBinaryFacetBytes);
        if (file.ReadAt(kBinaryHeaderBytes + uint64_t(begin) * kBinaryFacetBytes, buffer.size(), buffer.data()))
            return buffer.data();
        // Tasks cannot return an error, so the flag keeps it until the loop is over.
        readFailed = true;
        return nullptr;
    };
    // Files whose normals are all zero get none; the first non-zero one usually comes at once.
    bool anyNormal = false;
    // Runs on the calling thread and stops at the first hit. A block that cannot be read is passed
    // over here, but readFailed stays set and fails the whole read at the end.
    for (int64_t block = 0; normals && !anyNormal && block < int64_t(blocks); ++block) {
        const char* p = readBlock(block);
        const int64_t inBlock = std::min(kBlockFacets, count - block * kBlockFacets);
        for (int64_t t = 0; p && !anyNormal && t < inBlock; ++t) anyNormal = LoadPoint(p + t * kBinaryFacetBytes) != Point3();
    }
    MeshWriter writer(mesh, options, anyNormal, faces);
    writer.Size(static_cast<int>(facets));
    if (!importers::ForEachChunk(blocks, progress, 5, toPercent, [&](size_t block) {
            const char* p = readBlock(static_cast<int64_t>(block));
            if (!p) return;
            const int64_t begin = static_cast<int64_t>(block) * kBlockFacets;
            const int64_t end = std::min(begin + kBlockFacets, count);
            for (int64_t t = begin; t < end; ++t, p += kBinaryFacetBytes) {
                // The normal fills bytes 0 to 11 and the corners start at 12, 24 and 36; the
                // attribute word at 48 is skipped.
                const Point3 corners[3] = {LoadPoint(p + 12), LoadPoint(p + 24), LoadPoint(p + 36)};
                writer.Set(t, LoadPoint(p), corners);
            }
        })) {
        result.error = "cancelled";
        return result;
    }
    if (readFailed) return {false, file.Problem().empty() ? "cannot read the file" : file.Problem(), {}};
    result.ok = true;
    return result;
}

}  // namespace stl
