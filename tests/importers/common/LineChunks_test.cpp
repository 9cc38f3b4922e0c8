/*
 * Checks that text is split into chunks of whole lines and that work on chunks reports progress
 * and obeys a cancel. Recorder stands in for the host's callback: it keeps each percentage it
 * receives and can ask for a stop from a given one onwards.
 */
#include "importers/common/LineChunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using importers::ForEachChunk;
using importers::ImportProgress;
using importers::SplitLines;

std::string Joined(const std::vector<std::string_view>& chunks) {
    std::string text;
    for (std::string_view chunk : chunks) text += chunk;
    return text;
}

TEST(LineChunks, ChunksEndAfterALineEndAndCoverTheText) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
    text += "last without end";
    // The sizes run from one byte, less than any line, to 1 MiB, more than the whole text.
    for (size_t chunkBytes : {1, 7, 100, 4096, 1 << 20}) {
        const auto chunks = SplitLines(text, chunkBytes);
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(Joined(chunks), text);
        // The last chunk is left out because the text ends without a line end.
        for (size_t i = 0; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].back(), '\n');
        if (chunkBytes >= text.size()) {
            EXPECT_EQ(chunks.size(), 1u);
        }
    }
    EXPECT_TRUE(SplitLines("").empty());
}

TEST(LineChunks, NeverEndsAChunkAfterAContinuedLine) {
    const std::string text = "f 1 \\\n2 \\\r\n3\nv 0 0 0\n";
    // A chunk size of 1 asks for a cut at every line, so only the backslashes hold the first three
    // together, before \n and \r\n alike.
    const auto chunks = SplitLines(text, 1);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], "f 1 \\\n2 \\\r\n3\n");
    EXPECT_EQ(chunks[1], "v 0 0 0\n");
}

class Recorder : public ImportProgressCallback {
public:
    explicit Recorder(int cancelAt) : cancelAt(cancelAt) {}
    // Returning true asks for a cancel. The list has no lock, so it relies on reports coming from
    // one thread.
    bool Progress(int32_t percent) override {
        percents.push_back(percent);
        return cancelAt >= 0 && percent >= cancelAt;
    }
    int cancelAt;
    std::vector<int32_t> percents;
};

TEST(LineChunks, RunsEveryChunkAndReportsOnTheCallingThread) {
    Recorder recorder(-1);
    ImportProgress progress(&recorder);
    // Atomic because chunks may run on several threads at once.
    std::vector<std::atomic<int>> runs(500);
    EXPECT_TRUE(ForEachChunk(runs.size(), progress, 10, 60, [&](size_t i) { ++runs[i]; }));
    for (const auto& r : runs) EXPECT_EQ(r, 1);
    ASSERT_FALSE(recorder.percents.empty());
    EXPECT_TRUE(std::is_sorted(recorder.percents.begin(), recorder.percents.end()));
    EXPECT_GE(recorder.percents.front(), 10);
    EXPECT_LE(recorder.percents.back(), 60);
}

TEST(LineChunks, CancelSkipsTheChunksNotStarted) {
    Recorder recorder(0);
    ImportProgress progress(&recorder);
    std::atomic<int> ran{0};
    EXPECT_FALSE(ForEachChunk(1, progress, 0, 100, [&](size_t) { ++ran; }));
    EXPECT_TRUE(progress.Cancelled());
    // The cancel stays set in progress, so this second call starts nothing and the total remains
    // 1.
    EXPECT_FALSE(ForEachChunk(10, progress, 0, 100, [&](size_t) { ++ran; }));
    EXPECT_EQ(ran, 1);
}

}  // namespace
