/*
 * Tests the cutting of text into chunks that end at line ends, and the running of work over
 * numbered chunks with progress and cancel. A chunk is found from its index alone: LineChunkCount
 * gives the number of indices for a byte range, and ReadLineChunk fills in the text and offset of
 * one, which may be empty. The cutting tests compare the chunks with the source text, down to a
 * chunk size of one byte. The running tests pass a Recorder through a CallbackInterrupter into
 * ForEachChunk and check what ran and what was reported.
 */
#include "importers/common/LineChunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using importers::ForEachChunk;
using importers::CallbackInterrupter;

// Every chunk of text cut with chunkBytes, in order.
std::vector<std::string> Chunks(std::string_view text, size_t chunkBytes) {
    const importers::TextSource source(text);
    std::vector<std::string> chunks;
    std::vector<char> buffer;
    for (size_t k = 0; k < importers::LineChunkCount(0, text.size(), chunkBytes); ++k) {
        importers::SourceChunk chunk;
        EXPECT_TRUE(importers::ReadLineChunk(source, 0, text.size(), k, buffer, chunk, chunkBytes));
        // An index that falls inside a line may yield no text; such chunks are dropped, so the
        // result can hold fewer entries than LineChunkCount gives.
        if (!chunk.text.empty()) chunks.emplace_back(chunk.text);
    }
    return chunks;
}

TEST(LineChunks, ChunksEndAfterALineEndAndCoverTheText) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
    text += "last without end";
    for (size_t chunkBytes : {1, 7, 100, 4096, 1 << 20}) {
        const auto chunks = Chunks(text, chunkBytes);
        ASSERT_FALSE(chunks.empty());
        std::string joined;
        for (const std::string& chunk : chunks) joined += chunk;
        EXPECT_EQ(joined, text);
        for (size_t i = 0; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].back(), '\n');
        // The text is 9240 bytes long, so only the last size, 1 << 20, reaches this check.
        if (chunkBytes >= text.size()) {
            EXPECT_EQ(chunks.size(), 1u);
        }
    }
    EXPECT_TRUE(Chunks("", 7).empty());
}

TEST(LineChunks, NeverEndsAChunkAfterAContinuedLine) {
    const std::string text = "f 1 \\\n2 \\\r\n3\nv 0 0 0\n";
    const auto chunks = Chunks(text, 1);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], "f 1 \\\n2 \\\r\n3\n");
    EXPECT_EQ(chunks[1], "v 0 0 0\n");
}

// The chunks read from a source, for every chunk size: they cover [begin, end) in order, each
// ends after a line end that does not continue its line (or at the end), and the same chunk is
// found whichever is read first.
TEST(LineChunks, ChunksReadFromASourceCoverItAtLineStarts) {
    std::string text = "\xEF\xBB\xBF";  // a mark before begin
    for (int i = 0; i < 200; ++i)
        text += i % 17 == 0 ? "f 1 \\\n2 \\\r\n3\n" : "v " + std::to_string(i) + (i % 3 ? " 0 0\n" : " 0 0\r\n");
    // The 5000-byte line is longer than six of the seven chunk sizes below, so it must stay whole
    // across many chunk indices.
    text += std::string(5000, 'x') + "\nlast without end";
    const importers::TextSource source(text);
    const uint64_t begin = 3, end = text.size();
    for (size_t chunkBytes : {1, 2, 3, 7, 100, 4096, 1 << 20}) {
        SCOPED_TRACE(chunkBytes);
        std::vector<char> buffer;
        std::string joined;
        uint64_t next = begin;
        const size_t count = importers::LineChunkCount(begin, end, chunkBytes);
        for (size_t k = count; k-- > 0;) {  // last first: no chunk depends on the one before
            importers::SourceChunk chunk;
            ASSERT_TRUE(importers::ReadLineChunk(source, begin, end, k, buffer, chunk, chunkBytes));
            joined.insert(0, std::string(chunk.text));
        }
        for (size_t k = 0; k < count; ++k) {
            importers::SourceChunk chunk;
            ASSERT_TRUE(importers::ReadLineChunk(source, begin, end, k, buffer, chunk, chunkBytes));
            // Checked before empty chunks are passed over: they too must report the offset where
            // the previous chunk ended.
            ASSERT_EQ(chunk.offset, next) << k;
            next += chunk.text.size();
            if (chunk.text.empty() || next == end) continue;
            // Without its final line feed, a continued line would end in a backslash, or in a
            // backslash and a carriage return.
            const std::string_view line = chunk.text.substr(0, chunk.text.size() - 1);
            EXPECT_EQ(chunk.text.back(), '\n') << k;
            EXPECT_FALSE(line.ends_with("\\") || line.ends_with("\\\r")) << k;
        }
        EXPECT_EQ(next, end);
        EXPECT_EQ(joined, text.substr(begin));
    }
    EXPECT_EQ(importers::LineChunkCount(5, 5), 0u);
}

// Keeps each percentage it is given and asks to cancel, by returning true, from cancelAt on; a
// negative cancelAt never cancels. The vector has no lock, so Progress must not be called from
// several threads at once.
class Recorder : public ImportProgressCallback {
public:
    explicit Recorder(int cancelAt) : cancelAt(cancelAt) {}
    bool Progress(int32_t percent) override {
        percents.push_back(percent);
        return cancelAt >= 0 && percent >= cancelAt;
    }
    int cancelAt;
    std::vector<int32_t> percents;
};

TEST(LineChunks, RunsEveryChunkAndReportsOnTheCallingThread) {
    Recorder recorder(-1);
    CallbackInterrupter progress(&recorder);
    // Atomic, since chunks may run on several threads; a count other than 1 shows a chunk skipped
    // or run twice.
    std::vector<std::atomic<int>> runs(500);
    EXPECT_TRUE(ForEachChunk(runs.size(), progress, 10, 60, [&](size_t i) { ++runs[i]; }));
    for (const auto& r : runs) EXPECT_EQ(r, 1);
    ASSERT_FALSE(recorder.percents.empty());
    EXPECT_TRUE(std::is_sorted(recorder.percents.begin(), recorder.percents.end()));
    // The list is sorted, so its first and last entries bound all the others.
    EXPECT_GE(recorder.percents.front(), 10);
    EXPECT_LE(recorder.percents.back(), 60);
}

TEST(LineChunks, CancelSkipsTheChunksNotStarted) {
    Recorder recorder(0);
    CallbackInterrupter progress(&recorder);
    std::atomic<int> ran{0};
    EXPECT_FALSE(ForEachChunk(1, progress, 0, 100, [&](size_t) { ++ran; }));
    EXPECT_TRUE(progress.WasInterrupted());
    EXPECT_FALSE(ForEachChunk(10, progress, 0, 100, [&](size_t) { ++ran; }));
    // Over both calls eleven chunks were offered, and only one may have run.
    EXPECT_EQ(ran, 1);
}

}  // namespace
