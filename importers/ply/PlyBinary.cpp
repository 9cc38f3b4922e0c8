#include "importers/ply/PlyBinary.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_reduce.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>

#include "importers/common/LineChunks.h"
#include "importers/common/TextTokens.h"

namespace ply {

namespace {

constexpr int64_t kBlockRecords = 16384;  // records per parallel task

// Uses memcpy because values in a packed record can lie at any address, while reading through a
// cast pointer would need T's alignment.
template <class T, bool Swap>
inline T Load(const char* p) {
    if constexpr (Swap && sizeof(T) > 1) {
        using Bits = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
        // The bytes are reversed as an integer and only then become a T: a float with its bytes in
        // the wrong order may be a NaN, whose bits need not survive a copy. As uint16, the bytes
        // 01 02 load on a little-endian host as 0x0201 and swap to 0x0102, which is 258.
        Bits bits;
        std::memcpy(&bits, p, sizeof bits);
        if constexpr (sizeof(T) == 2) bits = __builtin_bswap16(bits);
        else if constexpr (sizeof(T) == 4) bits = __builtin_bswap32(bits);
        else bits = __builtin_bswap64(bits);
        T value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    } else {
        T value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
}

// A double holds every value of the listed types exactly, 32-bit integers included, so one return
// type serves them all.
template <bool Swap>
inline double Number(const char* p, Type type) {
    switch (type) {
        case Type::Int8: return Load<int8_t, Swap>(p);
        case Type::UInt8: return Load<uint8_t, Swap>(p);
        case Type::Int16: return Load<int16_t, Swap>(p);
        case Type::UInt16: return Load<uint16_t, Swap>(p);
        case Type::Int32: return Load<int32_t, Swap>(p);
        case Type::UInt32: return Load<uint32_t, Swap>(p);
        case Type::Float32: return Load<float, Swap>(p);
        case Type::Float64: return Load<double, Swap>(p);
    }
    return 0;
}

// Counts and indices: integer types only (the header and layout checks make sure).
template <bool Swap>
inline int64_t Integer(const char* p, Type type) {
    switch (type) {
        case Type::Int8: return Load<int8_t, Swap>(p);
        case Type::UInt8: return Load<uint8_t, Swap>(p);
        case Type::Int16: return Load<int16_t, Swap>(p);
        case Type::UInt16: return Load<uint16_t, Swap>(p);
        case Type::Int32: return Load<int32_t, Swap>(p);
        case Type::UInt32: return Load<uint32_t, Swap>(p);
        // A float type yields -1, which RecordEnd refuses as a count and ReadBody reports as an
        // index out of range.
        default: return -1;
    }
}

// Where the records of one element lie in the file (offsets).
struct Records {
    uint64_t begin = 0;
    uint64_t end = 0;
    int64_t count = 0;
    size_t stride = 0;  // bytes per record when all records have the same size
    std::vector<uint64_t> blockStarts;  // otherwise: the start of every kBlockRecords-th record
};

// The byte just past one record at p, or nullptr when it overruns end. Lists with a negative
// count are refused.
template <bool Swap>
inline const char* RecordEnd(const Element& element, const char* p, const char* end) {
    for (const Property& property : element.properties) {
        if (!property.isList) {
            // Compares sizes rather than pointers, so that no pointer beyond end is formed.
            if (static_cast<size_t>(end - p) < SizeOf(property.type)) return nullptr;
            p += SizeOf(property.type);
            continue;
        }
        const size_t countSize = SizeOf(property.countType);
        if (static_cast<size_t>(end - p) < countSize) return nullptr;
        const int64_t n = Integer<Swap>(p, property.countType);
        if (n < 0) return nullptr;
        p += countSize;
        // A count of at most 32 bits times an item of at most 8 bytes fits in 64 bits, so a huge
        // count can't wrap round and pass the test below.
        const uint64_t bytes = static_cast<uint64_t>(n) * SizeOf(property.type);
        if (bytes > static_cast<uint64_t>(end - p)) return nullptr;
        p += bytes;
    }
    return p;
}

// The blocks of a pass read into a buffer per thread; a read that fails marks the pass failed.
class BlockReader {
public:
    explicit BlockReader(const importers::ByteSource& file) : file(file) {}
    // Bytes [from, to) of the file, in this thread's buffer; null when they cannot be read.
    const char* Read(uint64_t from, uint64_t to) {
        std::vector<char>& buffer = buffers.local();
        buffer.resize(static_cast<size_t>(to - from));
        if (file.ReadAt(from, buffer.size(), buffer.data())) return buffer.data();
        failed = true;
        return nullptr;
    }
    bool Failed() const { return failed; }

private:
    const importers::ByteSource& file;
    tbb::enumerable_thread_specific<std::vector<char>> buffers;
    std::atomic<bool> failed{false};
};

// A face element whose only property is the index list, with every list as long as the first:
// then its records have a fixed size. Checked in parallel blocks, so a triangle mesh needs no walk.
// stride is set only when the answer is yes.
template <bool Swap>
bool UniformLists(const Element& element, BlockReader& blocks, uint64_t p, uint64_t end, size_t& uniformStride) {
    if (element.properties.size() != 1 || element.count == 0) return false;
    const Property& list = element.properties[0];
    const size_t countSize = SizeOf(list.countType);
    if (end - p < countSize) return false;
    const char* firstCount = blocks.Read(p, p + countSize);
    if (!firstCount) return false;
    const int64_t first = Integer<Swap>(firstCount, list.countType);
    if (first < 0) return false;
    const size_t stride = countSize + static_cast<size_t>(first) * SizeOf(list.type);
    if (element.count > (end - p) / stride) return false;
    const int64_t count = static_cast<int64_t>(element.count);
    const bool uniform = tbb::parallel_reduce(
        tbb::blocked_range<int64_t>(0, count, kBlockRecords), true,
        [&](const tbb::blocked_range<int64_t>& r, bool same) {
            const char* q = same ? blocks.Read(p + r.begin() * stride, p + r.end() * stride) : nullptr;
            for (int64_t i = 0; q && same && i != r.end() - r.begin(); ++i)
                same = Integer<Swap>(q + i * stride, list.countType) == first;
            return same && q;
        },
        [](bool a, bool b) { return a && b; }, tbb::simple_partitioner());  // blocks of kBlockRecords at most
    if (uniform) uniformStride = stride;
    return uniform;
}

// Where each record of an element with lists starts: the records walked in order through a window
// of the file that moves on (and grows for a record larger than it). False when the file ends
// inside a record (or a list's count is negative), record then saying which.
template <bool Swap>
bool WalkRecords(const Element& element, const importers::ByteSource& file, uint64_t& p, uint64_t end,
                 Records& records, uint64_t& record, bool& readFailed) {
    constexpr size_t kWindowBytes = size_t(4) << 20;
    std::vector<char> window;
    uint64_t windowStart = p;  // the window holds [windowStart, windowStart + window.size())
    records.blockStarts.reserve(std::min<uint64_t>(element.count, end - p) / kBlockRecords + 1);
    for (record = 0; record < element.count; ++record) {
        if (record % kBlockRecords == 0) records.blockStarts.push_back(p);
        for (;;) {
            const uint64_t windowEnd = windowStart + window.size();
            if (p < windowEnd) {
                const char* at = window.data() + (p - windowStart);
                if (const char* next = RecordEnd<Swap>(element, at, window.data() + window.size())) {
                    p += static_cast<uint64_t>(next - at);
                    break;
                }
                if (windowEnd == end) return false;
            } else if (p == end) {
                return false;
            }
            const size_t size = p == windowStart ? std::max(kWindowBytes, 2 * window.size()) : kWindowBytes;
            windowStart = p;
            window.resize(static_cast<size_t>(std::min<uint64_t>(end - p, size)));
            if (!file.ReadAt(windowStart, window.size(), window.data())) return readFailed = true, false;
        }
    }
    return true;
}

// Finds every element's records. False when the body is too short for the header's counts.
template <bool Swap>
bool LocateRecords(const Header& header, const Layout& layout, const importers::ByteSource& file, BlockReader& blocks,
                   uint64_t bodyStart, std::vector<Records>& out, std::string& error) {
    uint64_t p = bodyStart;
    const uint64_t end = file.Size();
    for (size_t e = 0; e < header.elements.size(); ++e) {
        const Element& element = header.elements[e];
        Records& records = out.emplace_back();
        records.begin = p;
        const size_t fixed = element.FixedStride();
        const bool hasList = fixed == 0 && !element.properties.empty();
        if (!hasList ||
            (static_cast<int>(e) == layout.faceElement && UniformLists<Swap>(element, blocks, p, end, records.stride))) {
            if (!hasList) records.stride = fixed;
            if (records.stride > 0 && element.count > (end - p) / records.stride) {
                error = "header claims " + element.Claimed() + " but " + std::to_string(end - p) + " bytes follow";
                return false;
            }
            p += element.count * records.stride;
        } else {
            // Each record's size depends on its lists: walk them, remembering where blocks start.
            bool readFailed = false;
            uint64_t record = 0;
            if (!WalkRecords<Swap>(element, file, p, end, records, record, readFailed)) {
                error = readFailed ? file.Problem()
                                   : "header claims " + element.Claimed() + " but the file ends in " + element.name +
                                         " record " + std::to_string(record);
                return false;
            }
        }
        records.end = p;
        records.count = static_cast<int64_t>(element.count);
    }
    return !blocks.Failed() || (error = file.Problem(), false);
}

// The byte past a list whose bounds LocateRecords has checked.
template <bool Swap>
inline const char* SkipList(const Property& list, const char* p) {
    const int64_t n = Integer<Swap>(p, list.countType);
    return p + SizeOf(list.countType) + n * SizeOf(list.type);
}

// Rounds up: 16385 records make 2 blocks, 0 records make none.
int64_t BlockCount(const Records& records) { return (records.count + kBlockRecords - 1) / kBlockRecords; }

// The bytes [from, to) of a block's records in the file.
std::pair<uint64_t, uint64_t> BlockBytes(const Records& records, int64_t block) {
    if (records.stride > 0) {
        const uint64_t first = uint64_t(block) * kBlockRecords;
        const uint64_t last = std::min<uint64_t>(first + kBlockRecords, uint64_t(records.count));
        return {records.begin + first * records.stride, records.begin + last * records.stride};
    }
    const size_t next = static_cast<size_t>(block) + 1;
    return {records.blockStarts[block], next < records.blockStarts.size() ? records.blockStarts[next] : records.end};
}

template <bool Swap>
ReadResult ReadBody(const Header& header, const Layout& layout, const importers::ByteSource& file, uint64_t bodyStart,
                    MeshWriter& writer, platform::Interrupter& progress) {
    ReadResult result;
    std::vector<Records> records;
    BlockReader blocksOfFile(file);
    if (!LocateRecords<Swap>(header, layout, file, blocksOfFile, bodyStart, records, result.error)) return result;
    const uint64_t dataEnd = records.empty() ? bodyStart : records.back().end;
    if (const uint64_t extra = file.Size() - dataEnd; extra > 0)
        result.warnings.push_back(importers::BytesAfterTheEnd(extra, "the header's elements"));
    // A block that cannot be read leaves its records unread: the pass fails with the file's problem.
    const auto readBlock = [&](const Records& of, int64_t block) {
        const auto [from, to] = BlockBytes(of, block);
        return blocksOfFile.Read(from, to);
    };
    const auto readFailure = [&] {
        result.error = file.Problem();
        if (result.error.empty()) result.error = "cannot read the file";
        return result;
    };

    // Vertices: each record's properties in order, the wanted ones converted.
    const Element& vertexElement = header.elements[layout.vertexElement];
    const Records& vertices = records[layout.vertexElement];
    if (vertices.count > INT_MAX) {
        result.error = "too many vertices";
        return result;
    }
    const VertexSlots slots = MapVertexProperties(header, layout, writer.Used());
    writer.SizeVertices(static_cast<int>(vertices.count));
    const bool vertexOk = importers::ForEachChunk(BlockCount(vertices), progress, 5, 45, [&](size_t block) {
        const char* p = readBlock(vertices, static_cast<int64_t>(block));
        if (!p) return;
        const int64_t first = static_cast<int64_t>(block) * kBlockRecords;
        const int64_t last = std::min(first + kBlockRecords, vertices.count);
        for (int64_t v = first; v < last; ++v) {
            VertexValues values;
            for (size_t k = 0; k < vertexElement.properties.size(); ++k) {
                const Property& property = vertexElement.properties[k];
                if (property.isList) {
                    p = SkipList<Swap>(property, p);
                    continue;
                }
                if (slots.slot[k] >= 0)
                    values.slot[slots.slot[k]] = static_cast<float>(Number<Swap>(p, property.type)) * slots.factor[k];
                p += SizeOf(property.type);
            }
            writer.SetVertex(v, values);
        }
    });
    if (!vertexOk) {
        result.error = "cancelled";
        return result;
    }
    if (blocksOfFile.Failed()) return readFailure();
    if (layout.faceElement < 0) {
        writer.SizeFaces(0);
        result.ok = true;
        return result;
    }

    // Faces: count the triangles of every block, then write each block's fans in parallel.
    const Element& faceElement = header.elements[layout.faceElement];
    const Records& faces = records[layout.faceElement];
    const int64_t blocks = BlockCount(faces);
    std::vector<int64_t> firstTriangle(blocks + 1, 0);
    const Property& indexList = faceElement.properties[layout.faceIndices];
    const size_t indexSize = SizeOf(indexList.type);
    // Calls fan(p, n) for the index list of every record of block; p points at the first index.
    const auto forEachList = [&](int64_t block, auto&& fan) {
        const char* p = readBlock(faces, block);
        if (!p) return;
        const int64_t last = std::min((block + 1) * kBlockRecords, faces.count);
        for (int64_t f = block * kBlockRecords; f < last; ++f) {
            for (size_t k = 0; k < faceElement.properties.size(); ++k) {
                const Property& property = faceElement.properties[k];
                if (!property.isList) {
                    p += SizeOf(property.type);
                    continue;
                }
                if (static_cast<int>(k) == layout.faceIndices)
                    fan(p + SizeOf(property.countType), Integer<Swap>(p, property.countType));
                p = SkipList<Swap>(property, p);
            }
        }
    };
    if (faces.stride > 0 && faceElement.properties.size() == 1) {
        const char* count = faces.count > 0 ? blocksOfFile.Read(faces.begin, faces.begin + SizeOf(indexList.countType)) : nullptr;
        if (faces.count > 0 && !count) return readFailure();
        const int64_t n = count ? Integer<Swap>(count, indexList.countType) : 0;
        for (int64_t b = 0; b < blocks; ++b)
            firstTriangle[b + 1] = std::min((b + 1) * kBlockRecords, faces.count) * std::max<int64_t>(n - 2, 0);
    } else {
        tbb::parallel_for(int64_t(0), blocks, [&](int64_t b) {
            int64_t triangles = 0;
            forEachList(b, [&](const char*, int64_t n) { triangles += std::max<int64_t>(n - 2, 0); });
            firstTriangle[b + 1] = triangles;
        });
        for (int64_t b = 0; b < blocks; ++b) firstTriangle[b + 1] += firstTriangle[b];
        if (blocksOfFile.Failed()) return readFailure();
    }
    if (firstTriangle[blocks] > INT_MAX) {
        result.error = "too many triangles";
        return result;
    }
    writer.SizeFaces(static_cast<int>(firstTriangle[blocks]));
    const int64_t vertexCount = vertices.count;
    // The first bad corner of each block: its record and index (record -1: none).
    std::vector<std::pair<int64_t, int64_t>> badCorner(static_cast<size_t>(blocks), {-1, 0});
    const bool faceOk = importers::ForEachChunk(static_cast<size_t>(blocks), progress, 45, 95, [&](size_t block) {
        int64_t triangle = firstTriangle[block];
        int64_t record = static_cast<int64_t>(block) * kBlockRecords - 1;
        auto& bad = badCorner[block];
        PolygonScratch scratch;
        forEachList(static_cast<int64_t>(block), [&](const char* p, int64_t n) {
            ++record;
            if (n < 3 || bad.first >= 0) return;
            const auto corner = [&](int64_t k) {
                const int64_t index = Integer<Swap>(p + k * indexSize, indexList.type);
                if ((index < 0 || index >= vertexCount) && bad.first < 0) bad = {record, index};
                return static_cast<uint32_t>(index);
            };
            if (n == 3) {
                const uint32_t a = corner(0), b = corner(1), c = corner(2);
                writer.SetFanTriangle(triangle++, a, b, c, 1, 3);
                return;
            }
            uint32_t few[PolygonScratch::kFew];
            uint32_t* corners = few;
            if (n > PolygonScratch::kFew) {
                scratch.corners.resize(static_cast<size_t>(n));
                corners = scratch.corners.data();
            }
            for (int64_t k = 0; k < n; ++k) corners[k] = corner(k);
            if (bad.first >= 0) return;
            writer.SetPolygon(triangle, corners, static_cast<uint32_t>(n), scratch);
            triangle += n - 2;
        });
    });
    const auto firstBad = std::find_if(badCorner.begin(), badCorner.end(), [](const auto& b) { return b.first >= 0; });
    if (!faceOk) {
        result.error = "cancelled";
    } else if (blocksOfFile.Failed()) {
        return readFailure();
    } else if (firstBad != badCorner.end()) {
        result.error = IndexOutOfRange(firstBad->first, firstBad->second, static_cast<uint64_t>(vertexCount));
    } else {
        result.ok = true;
    }
    return result;
}

}  // namespace

ReadResult ReadBinary(const Header& header, const Layout& layout, const importers::ByteSource& file,
                      uint64_t bodyStart, MeshWriter& writer, platform::Interrupter& progress) {
    constexpr bool kLittleHost = std::endian::native == std::endian::little;
    const bool swap = (header.encoding == Encoding::BinaryLittleEndian) != kLittleHost;
    return swap ? ReadBody<true>(header, layout, file, bodyStart, writer, progress)
                : ReadBody<false>(header, layout, file, bodyStart, writer, progress);
}

}  // namespace ply
