/*
 * Pins down which entries of a sequence are shown at a given time. MapTime turns ticks into a
 * position in the list, splits it into entries A and B and a fraction, or snaps it to one entry,
 * and brings both into range by the out-of-range rule. It starts from the previous position, so
 * whatever it does not write keeps its old value. ApplyOutOfRange, the rule for a single index, is
 * also tested alone, including the flags for before and after the range.
 */
#include "sequence/MapTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using korvane::ApplyOutOfRange;
using korvane::kBlank;
using korvane::kCustomRange;
using korvane::kCustomStart;
using korvane::kHold;
using korvane::kLoop;
using korvane::kNoFile;
using korvane::kOriginalRange;
using korvane::kPingPong;
using korvane::kPlaybackGraph;
using korvane::MapTime;
using korvane::PlaybackSettings;
using korvane::SequencePosition;

namespace {

// Ticks in one frame; times are passed in ticks, while starts and ends of ranges are in frames.
constexpr int kTicks = 160;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One row: the settings, the time, and the position expected from them. The expected A also stands
// for the position's plain index.
struct Case {
    const char* what;
    int32_t type;
    // start and end are frames, rate is entries per frame, and graph is a position in the list
    // that is used as it stands by kPlaybackGraph.
    float start, end, rate, graph;
    bool snap;
    int32_t outOfRange;
    int32_t time;  // ticks
    int32_t a, b;
    float fraction;
    bool before, after;
};

// 100 entries throughout.
// clang-format off
const Case kCases[] = {
    // what                          type            start   end    rate  graph  snap   range      time      A    B   frac   before after
    {"frame 10",                     kOriginalRange, 0,      100,   1,    0,     false, kBlank,    10 * kTicks, 10,  10,  0,    false, false},
    {"half rate blends",             kOriginalRange, 0,      100,   0.5f, 0,     false, kBlank,    5 * kTicks,  2,   3,   0.5f, false, false},
    {"half rate snaps",              kOriginalRange, 0,      100,   0.5f, 0,     true,  kBlank,    5 * kTicks,  3,   3,   0,    false, false},
    {"half rate at 99",              kOriginalRange, 0,      100,   0.5f, 0,     false, kBlank,    99 * kTicks, 49,  50,  0.5f, false, false},
    {"backwards from the end",       kOriginalRange, 0,      100,   -1,   0,     true,  kBlank,    0,           99,  99,  0,    false, false},
    {"backwards at 99",              kOriginalRange, 0,      100,   -1,   0,     true,  kBlank,    99 * kTicks, 0,   0,   0,    false, false},
    {"backwards past: loop",         kOriginalRange, 0,      100,   -1,   0,     true,  kLoop,     100 * kTicks, 99, 99,  0,    false, false},
    {"backwards past: ping pong",    kOriginalRange, 0,      100,   -1,   0,     true,  kPingPong, 100 * kTicks, 1,  1,   0,    false, false},
    {"backwards past: hold",         kOriginalRange, 0,      100,   -1,   0,     true,  kHold,     100 * kTicks, 0,  0,   0,    false, false},
    {"backwards past: blank snapped", kOriginalRange, 0,     100,   -1,   0,     true,  kBlank,    100 * kTicks, kNoFile, kNoFile, 0,   true,  false},
    // B = 0 is mapped after A and lies in the range, so both flags end cleared.
    {"backwards past: blank blended", kOriginalRange, 0,     100,   -1,   0,     false, kBlank,    100 * kTicks, kNoFile, kNoFile, 0,   false, false},
    {"custom start before: loop",    kCustomStart,   20,     0,     1,    0,     true,  kLoop,     10 * kTicks, 90,  90,  0,    false, false},
    {"custom start before: ping pong", kCustomStart, 20,     0,     1,    0,     true,  kPingPong, 10 * kTicks, 10,  10,  0,    false, false},
    {"custom start before: hold",    kCustomStart,   20,     0,     1,    0,     true,  kHold,     10 * kTicks, 0,   0,   0,    false, false},
    {"custom start before: blank",   kCustomStart,   20,     0,     1,    0,     true,  kBlank,    10 * kTicks, kNoFile, kNoFile, 0,    true,  false},
    {"custom start backwards after", kCustomStart,   20,     0,     -1,   0,     true,  kBlank,    10 * kTicks, kNoFile, kNoFile, 0,    false, true},
    {"custom start backwards at 20", kCustomStart,   20,     0,     -1,   0,     true,  kBlank,    20 * kTicks, 99,  99,  0,    false, false},
    {"custom range end",             kCustomRange,   0,      198,   1,    0,     false, kBlank,    198 * kTicks, 99, 99,  0,    false, true},
    {"custom range squeezed, snapped", kCustomRange, 0,      49,    1,    0,     true,  kBlank,    49 * kTicks, 99,  99,  0,    false, false},
    {"empty range at its frame",     kCustomRange,   10,     10,    1,    0,     true,  kBlank,    10 * kTicks, 0,   0,   0,    false, false},
    {"empty range after: hold",      kCustomRange,   10,     10,    1,    0,     true,  kHold,     11 * kTicks, 99,  99,  0,    false, false},
    {"empty range before: hold",     kCustomRange,   10,     10,    1,    0,     true,  kHold,     9 * kTicks,  0,   0,   0,    false, false},
    {"empty range after: loop",      kCustomRange,   10,     10,    1,    0,     true,  kLoop,     13 * kTicks, 0,   0,   0,    false, false},
    {"empty range before: loop",     kCustomRange,   10,     10,    1,    0,     true,  kLoop,     -7 * kTicks, 0,   0,   0,    false, false},
    {"empty range after: blank",     kCustomRange,   10,     10,    1,    0,     true,  kBlank,    11 * kTicks, kNoFile, kNoFile, 0,    false, true},
    {"rate 0 shows entry 0",         kCustomRange,   0,      50,    0,    0,     false, kBlank,    30 * kTicks, 0,   0,   0,    false, false},
    {"custom range backwards",       kCustomRange,   10,     60,    -1,   0,     false, kBlank,    30 * kTicks, 59,  60,  0.4f, false, false},
    {"graph blends",                 kPlaybackGraph, 0,      0,     1,    12.25f, false, kBlank,   0,           12,  13,  0.25f, false, false},
    {"graph snaps",                  kPlaybackGraph, 0,      0,     1,    12.25f, true,  kBlank,   0,           12,  12,  0,    false, false},
    {"graph ignores start and rate", kPlaybackGraph, 500,    9,     -3,   40,    false, kBlank,    70 * kTicks, 40,  40,  0,    false, false},
    {"loop blends last to first",    kPlaybackGraph, 0,      0,     1,    99.5f, false, kLoop,     0,           99,  0,   0.5f, false, false},
    {"blank blend past the end",     kPlaybackGraph, 0,      0,     1,    99.5f, false, kBlank,    0,           kNoFile, kNoFile, 0,    false, true},
    {"blank before, B in range",     kPlaybackGraph, 0,      0,     1,    -0.5f, false, kBlank,    0,           kNoFile, 0,   0.5f, false, false},
    // Positions without a 32-bit floor are clamped first.
    {"huge graph: hold",             kPlaybackGraph, 0,      0,     1,    1e23f, false, kHold,     0,           99,  99,  0,    false, false},
    {"huge negative graph: hold",    kPlaybackGraph, 0,      0,     1,    -1e23f, false, kHold,    0,           0,   0,   0,    false, false},
    {"infinite graph: loop",         kPlaybackGraph, 0,      0,     1,    kInf,  false, kLoop,     0,           20,  20,  0,    false, false},
    {"most negative: loop",          kPlaybackGraph, 0,      0,     1,    -kInf, true,  kLoop,     0,           52,  52,  0,    false, false},
    {"most negative: ping pong",     kPlaybackGraph, 0,      0,     1,    -kInf, true,  kPingPong, 0,           2,   2,   0,    false, false},
    {"nan graph shows entry 0",      kPlaybackGraph, 0,      0,     1,    kNan,  true,  kBlank,    0,           0,   0,   0,    false, false},
    {"start far back",               kCustomStart,   -1e23f, 0,     1,    0,     true,  kHold,     0,           99,  99,  0,    false, false},
    {"nan rate shows entry 0",       kOriginalRange, 0,      0,     kNan, 0,     true,  kBlank,    50 * kTicks, 0,   0,   0,    false, false},
};
// clang-format on

TEST(MapTime, EdgeCases) {
    for (const auto& c : kCases) {
        PlaybackSettings s;
        // The valid entries are 0 to 99, and the rows are built around these ends.
        s.fileCount = 100;
        s.playbackType = c.type;
        // With a start of 20, frame 10 is position -10: looping gives 90, ping pong 10, hold 0,
        // and blank no file.
        s.playbackStart = c.start;
        // A custom range spreads the entries over its frames so that its last frame shows entry
        // 99, whether it ends at frame 49 or 198. When start equals end there is nothing to divide
        // by: that frame shows entry 0, and hold gives 0 before it and 99 after it.
        s.playbackEnd = c.end;
        // A negative rate counts down from the last entry. In the range 10 to 60, frame 30 is 20 /
        // 50 * 99 = 39.6 entries in, and 99 - 39.6 = 59.4 gives A = 59, B = 60 and fraction 0.4.
        s.playbackRate = c.rate;
        // Infinity is first clamped to 2147483520, the largest float below 2^31, and looping over
        // 100 entries leaves 20. Minus infinity becomes -2147483648, which loops to 52; ping pong
        // repeats after 198 steps and leaves 2.
        s.playbackFrame = c.graph;
        // Snapping rounds to the nearest entry, halves upward, and makes A and B equal with
        // fraction 0: position 2.5 shows entry 3, and 12.25 shows 12.
        s.playbackSnapFrames = c.snap;
        // The rule applies to B as well as A: position 99.5 under loop has A = 99 and B = 100,
        // which wraps to 0, so the last entry blends into the first.
        s.outOfRangeType = c.outOfRange;
        s.time = c.time;
        SequencePosition previous;
        // Both flags start as true, so an expected false shows that MapTime really cleared them.
        previous.beforeRange = previous.afterRange = true;  // every case here writes both
        const SequencePosition p = MapTime(s, previous);
        EXPECT_EQ(p.index, c.a) << c.what;
        // index and indexA are expected to be equal in each row, also when there is no file.
        EXPECT_EQ(p.indexA, c.a) << c.what;
        EXPECT_EQ(p.indexB, c.b) << c.what;
        // The fraction comes out of float arithmetic, as in 59.4 - 59, so it is compared with a
        // tolerance.
        EXPECT_NEAR(p.fraction, c.fraction, 1e-4f) << c.what;
        EXPECT_EQ(p.beforeRange, c.before) << c.what;
        EXPECT_EQ(p.afterRange, c.after) << c.what;
    }
}

TEST(MapTime, TimesWithinAFrameOfZeroAreFrameZero) {
    PlaybackSettings s;
    s.fileCount = 100;
    s.playbackType = kCustomStart;
    s.playbackStart = 0.5f;  // so frame -1 or +1 would show another entry
    s.playbackSnapFrames = false;
    s.outOfRangeType = kLoop;
    // Ticks are cut toward zero, so -159 to 159 are frame 0, at position -0.5: A = -1 loops to 99,
    // B = 0, fraction 0.5. Rounding down would put the negative ticks in frame -1, at -1.5, and
    // show entry 98 instead.
    for (int32_t t = -159; t <= 159; ++t) {
        s.time = t;
        const SequencePosition p = MapTime(s, {});
        EXPECT_EQ(p.indexA, 99) << t;
        EXPECT_EQ(p.indexB, 0) << t;
        EXPECT_FLOAT_EQ(p.fraction, 0.5f) << t;
    }
}

TEST(MapTime, SingleFileAndEmptyListKeepWhatTheyDoNotWrite) {
    // The old values differ from anything the calls below would compute, so a field that was left
    // alone can be told from one that was written.
    SequencePosition previous;
    previous.index = previous.indexA = previous.indexB = 4;
    previous.fraction = 0.5f;
    previous.beforeRange = true;

    PlaybackSettings s;
    // With no files only index is written; the blend entries, the fraction and the flag stay as
    // they were.
    s.fileCount = 0;
    SequencePosition p = MapTime(s, previous);
    EXPECT_EQ(p.index, kNoFile);
    EXPECT_EQ(p.indexA, 4);
    EXPECT_EQ(p.indexB, 4);
    EXPECT_EQ(p.fraction, 0.5f);
    EXPECT_TRUE(p.beforeRange);

    s.fileCount = 10;
    // In single file mode the entry of the name is shown at any time. A, B and the fraction are
    // written now, but the flag still keeps its old value because no range is applied.
    s.singleFile = true;
    s.indexOfName = 7;
    for (int32_t t : {-100000, 0, 4321}) {
        s.time = t;
        p = MapTime(s, previous);
        EXPECT_EQ(p.index, 7);
        EXPECT_EQ(p.indexA, 7);
        EXPECT_EQ(p.indexB, 7);
        EXPECT_EQ(p.fraction, 0.0f);
        EXPECT_TRUE(p.beforeRange);
    }
    // When the name is not in the list, nothing is shown, although the list has ten files.
    s.indexOfName = kNoFile;
    EXPECT_EQ(MapTime(s, previous).index, kNoFile);

    s.fileCount = 1;  // one file is entry 0 whatever the name
    EXPECT_EQ(MapTime(s, previous).index, 0);
}

TEST(ApplyOutOfRange, Rules) {
    struct Case {
        // v is the index to bring into lo to hi, both ends included.
        int32_t v, lo, hi, type, result;
        bool before, after;
    };
    // Loop adds the length to a negative remainder: -11 % 10 = -1 becomes 9. Ping pong over 0 to 9
    // repeats after 18 steps, so 10 gives 18 - 10 = 8 and 19 gives 1. With lo equal to hi that
    // period would be 0, and the answer is simply lo. INT32_MIN has no positive counterpart in 32
    // bits, yet loops to 2. The unknown type 7 returns v unchanged.
    const Case cases[] = {
        {5, 0, 9, kBlank, 5, false, false},        {10, 0, 9, kLoop, 0, false, false},
        {-1, 0, 9, kLoop, 9, false, false},        {-11, 0, 9, kLoop, 9, false, false},
        {25, 10, 19, kLoop, 15, false, false},     {10, 0, 9, kPingPong, 8, false, false},
        {18, 0, 9, kPingPong, 0, false, false},    {19, 0, 9, kPingPong, 1, false, false},
        {-1, 0, 9, kPingPong, 1, false, false},    {-9, 0, 9, kPingPong, 9, false, false},
        {-10, 0, 9, kPingPong, 8, false, false},   {3, 0, 0, kPingPong, 0, false, false},
        {12, 0, 9, kHold, 9, false, false},        {-3, 0, 9, kHold, 0, false, false},
        {-3, 0, 9, kBlank, kNoFile, true, false},  {12, 0, 9, kBlank, kNoFile, false, true},
        {12, 0, 9, 7, 12, false, false},           {INT32_MAX, 0, 9, kPingPong, 1, false, false},
        {INT32_MIN, 0, 9, kLoop, 2, false, false},
    };
    for (const auto& c : cases) {
        // Both flags start raised, so each call has to clear them. Only kBlank raises one again,
        // for the side on which the index left the range.
        bool before = true;
        bool after = true;
        EXPECT_EQ(ApplyOutOfRange(c.v, c.lo, c.hi, c.type, before, after), c.result)
            << c.v << " type " << c.type;
        EXPECT_EQ(before, c.before) << c.v;
        EXPECT_EQ(after, c.after) << c.v;
    }
}

}  // namespace
