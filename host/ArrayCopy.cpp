/*
 * AddBytes only notes pointers and sizes; Run does the copying, on the calling thread for small
 * totals and in chunks on TBB's threads otherwise. The arrays must therefore not be resized or
 * freed between the two calls.
 */
#include "host/ArrayCopy.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstring>

namespace {
// Below this a parallel copy costs more than it saves.
constexpr size_t kParallelBytes = size_t(4) << 20;
constexpr size_t kChunkBytes = size_t(256) << 10;
}  // namespace

void ArrayCopy::AddBytes(void* to, const void* from, size_t bytes) {
    spans.push_back({to, from, bytes});
    totalBytes += bytes;
}

void ArrayCopy::Run() const {
    if (totalBytes < kParallelBytes) {
        for (const Span& s : spans) std::memcpy(s.to, s.from, s.bytes);
        return;
    }
    std::vector<Span> chunks;
    // Each span adds at most one partial chunk, so this reserve suffices: 600 KiB become 256, 256
    // and 88.
    chunks.reserve(totalBytes / kChunkBytes + spans.size());
    for (const Span& s : spans)
        for (size_t at = 0; at < s.bytes; at += kChunkBytes)
            chunks.push_back({static_cast<char*>(s.to) + at, static_cast<const char*>(s.from) + at,
                              std::min(kChunkBytes, s.bytes - at)});
    // Isolated: callers may hold a lock that other tasks of the pool take.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, chunks.size()), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i != r.end(); ++i) std::memcpy(chunks[i].to, chunks[i].from, chunks[i].bytes);
        });
    });
}
