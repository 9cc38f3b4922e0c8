#pragma once
// Parallel parsing of text formats: the text is cut into chunks that end just after a line end,
// and a body runs once per chunk on TBB's threads. A line that ends in a backslash continues on
// the next one (OBJ's line continuation), so a chunk never ends after such a line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "importers/common/ByteSource.h"
#include "importers/common/CallbackInterrupter.h"

namespace importers {

inline constexpr size_t kChunkBytes = size_t(256) << 10;

// Bytes [begin, end) of a source cut into line chunks about chunkBytes long, read chunk by chunk,
// so that a parser holds only the chunks it works on: chunk k runs from the first line start at or
// after begin + k * chunkBytes to the first at or after begin + (k + 1) * chunkBytes (a line start
// follows a "\n" that does not end a continued line). A chunk is empty where one line is longer
// than chunkBytes; a chunk holding a line that long is as long as that line.
size_t LineChunkCount(uint64_t begin, uint64_t end, size_t chunkBytes = kChunkBytes);
// Finds chunk k and reads it into buffer (resized to fit); text views the buffer. False when the
// source cannot be read.
struct SourceChunk {
    uint64_t offset = 0;
    std::string_view text;
};
bool ReadLineChunk(const ByteSource& source, uint64_t begin, uint64_t end, size_t k, std::vector<char>& buffer,
                   SourceChunk& chunk, size_t chunkBytes = kChunkBytes);

// Runs body(i) for every chunk index in parallel and reports progress from fromPercent to
// toPercent as chunks finish. Bodies still to start are skipped once the import is cancelled.
// False when cancelled. Exceptions of a body reach the caller.
bool ForEachChunk(size_t count, platform::Interrupter& progress, int fromPercent, int toPercent,
                  const std::function<void(size_t)>& body);

}  // namespace importers
