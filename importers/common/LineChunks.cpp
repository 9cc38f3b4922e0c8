#include "importers/common/LineChunks.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace importers {
namespace {

// True when the line that ends at the "\n" at newline ends in a backslash (before an optional "\r").
bool Continues(std::string_view text, size_t newline) {
    size_t last = newline;
    if (last > 0 && text[last - 1] == '\r') --last;
    return last > 0 && text[last - 1] == '\\';
}

}  // namespace

size_t LineChunkCount(uint64_t begin, uint64_t end, size_t chunkBytes) {
    return end > begin ? static_cast<size_t>((end - begin + chunkBytes - 1) / chunkBytes) : 0;
}

namespace {

// The first line start at or after at: at itself for begin, else the byte after the first "\n" at
// or after at - 1 whose line does not continue; end when there is none. Read in growing probes,
// since a line may be longer than any probe.
bool FindLineStart(const ByteSource& source, uint64_t begin, uint64_t end, uint64_t at, uint64_t& start) {
    if (at <= begin || at >= end) {
        start = std::min(std::max(at, begin), end);
        return true;
    }
    std::vector<char> probe;
    for (uint64_t scan = at - 1, size = 4096; scan < end; scan = std::min(end, scan + size), size *= 2) {
        // Two bytes before the scan tell whether a "\n" there ends a continued line.
        const uint64_t from = scan - begin >= 2 ? scan - 2 : begin;
        const uint64_t to = std::min(end, scan + size);
        probe.resize(static_cast<size_t>(to - from));
        if (!source.ReadAt(from, probe.size(), probe.data())) return false;
        const std::string_view text(probe.data(), probe.size());
        for (size_t n = text.find('\n', static_cast<size_t>(scan - from)); n != std::string_view::npos;
             n = text.find('\n', n + 1)) {
            if (!Continues(text, n)) {
                start = from + n + 1;
                return true;
            }
        }
    }
    start = end;
    return true;
}

}  // namespace

bool ReadLineChunk(const ByteSource& source, uint64_t begin, uint64_t end, size_t k, std::vector<char>& buffer,
                   SourceChunk& chunk, size_t chunkBytes) {
    uint64_t start = 0, stop = 0;
    const uint64_t from = begin + uint64_t(k) * chunkBytes;
    if (!FindLineStart(source, begin, end, from, start) || !FindLineStart(source, begin, end, from + chunkBytes, stop))
        return false;
    buffer.resize(static_cast<size_t>(stop - start));
    if (!buffer.empty() && !source.ReadAt(start, buffer.size(), buffer.data())) return false;
    chunk.offset = start;
    chunk.text = std::string_view(buffer.data(), buffer.size());
    return true;
}

bool ForEachChunk(size_t count, platform::Interrupter& progress, int fromPercent, int toPercent,
                  const std::function<void(size_t)>& body) {
    std::atomic<size_t> finished{0};
    const auto run = [&](size_t i) {
        if (progress.WasInterrupted()) return;
        body(i);
        const size_t done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
        progress.Progress(fromPercent + static_cast<int>((toPercent - fromPercent) * done / count), 100);
    };
    if (count == 1) {
        run(0);
    } else if (count > 1) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i != r.end(); ++i) run(i);
        });
    }
    return !progress.WasInterrupted();
}

}  // namespace importers
