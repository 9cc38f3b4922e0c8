/*
 * Cuts text into runs of whole logical lines and works on them in parallel. SplitLines looks for
 * each cut only from chunkBytes past the previous one, so it need not look at the bytes before
 * that point. The chunks are views into the caller's text, which has to outlive them.
 */
#include "importers/common/LineChunks.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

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

std::vector<std::string_view> SplitLines(std::string_view text, size_t chunkBytes) {
    std::vector<std::string_view> chunks;
    if (chunkBytes == 0) chunkBytes = 1;
    // Each chunk but the last is longer than chunkBytes, so this count is enough and the vector
    // never reallocates.
    chunks.reserve(text.size() / chunkBytes + 1);
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.size();
        for (size_t from = begin + chunkBytes; from < text.size();) {
            const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
            if (!found) break;
            const size_t newline = static_cast<const char*>(found) - text.data();
            if (!Continues(text, newline)) {
                end = newline + 1;
                break;
            }
            // The line goes on after this "\n", so the next line end is tried.
            from = newline + 1;
        }
        chunks.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return chunks;
}

bool ForEachChunk(size_t count, ImportProgress& progress, int fromPercent, int toPercent,
                  const std::function<void(size_t)>& body) {
    std::atomic<size_t> finished{0};
    const auto run = [&](size_t i) {
        if (progress.Cancelled()) return;
        body(i);
        // Counts finished chunks instead of using i, since they finish in any order: the second of
        // 4 between 20 and 95 reports 20 + 75 * 2 / 4 = 57.
        const size_t done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
        progress.Report(fromPercent + static_cast<int>((toPercent - fromPercent) * done / count));
    };
    if (count == 1) {
        run(0);
    } else if (count > 1) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i != r.end(); ++i) run(i);
        });
    }
    return !progress.Cancelled();
}

}  // namespace importers
