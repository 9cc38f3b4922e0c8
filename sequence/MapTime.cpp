/*
 * Turns a scene time into a file index, or two neighbouring ones with the fraction between them.
 * PositionAt works out a fractional position, 0 for the first file and fileCount - 1 for the last,
 * and MapTime floors it. The out-of-range rule then runs on whole indices, not on the position, so
 * a loop can pair the last file with the first. Fields left unwritten carry over from previous.
 */
#include "sequence/MapTime.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace korvane {

namespace {

// The 32-bit range as floats: 2^31 itself does not fit, the float below it (2^31 - 128) does, so
// A + 1 stays representable too.
constexpr float kLowestPosition = -2147483648.0f;
constexpr float kHighestPosition = 2147483520.0f;

// Every step is its own statement, in single precision, so no compiler fuses or reorders them.
float PositionAt(const PlaybackSettings& s, int32_t last) {
    if (s.playbackType == kPlaybackGraph) return s.playbackFrame;
    const int32_t frameNumber = s.time / s.ticksPerFrame;
    const float frame = static_cast<float>(frameNumber);
    const float lastF = static_cast<float>(last);
    float start = 0.0f;
    float end = lastF;
    if (s.playbackType == kCustomStart || s.playbackType == kCustomRange) {
        start = s.playbackStart;
        end = start + lastF;
        if (s.playbackType == kCustomRange) end = s.playbackEnd;
    }
    float rate = s.playbackRate;
    // A negative rate swaps the ends, which makes a forward span negative and selects the backward
    // branch below; a range that already runs backward then plays forward.
    if (rate < 0.0f) {
        rate = -rate;
        std::swap(start, end);
    }
    const float span = end - start;
    float speed = static_cast<float>(s.fileCount);
    // An empty span cannot be divided by, so speed stays at fileCount: one frame past start is
    // already beyond the last file.
    if (span != 0.0f) {
        const float quotient = lastF / span;
        speed = std::fabs(rate) * quotient;
    }
    if (speed > 0.0f) {
        const float offset = frame - start;
        return speed * offset;
    }
    // Backward play counts down from the last file: 10 files over 90 to 0 have speed -0.1, so
    // frame 30 gives 9 - 3 = 6.
    if (speed < 0.0f) {
        const float offset = frame - end;
        const float travelled = std::fabs(speed) * offset;
        return lastF - travelled;
    }
    return 0.0f;
}

}  // namespace

int32_t ApplyOutOfRange(int32_t v, int32_t lo, int32_t hi, int32_t outOfRangeType,
                        bool& beforeRange, bool& afterRange) {
    beforeRange = false;
    afterRange = false;
    if (lo <= v && v <= hi) return v;
    // 64 bits: distances from the far ends of the 32-bit range do not overflow.
    const int64_t d = int64_t{v} - lo;
    const int64_t w = int64_t{hi} - lo;
    switch (outOfRangeType) {
        case kLoop: {
            int64_t r = d % (w + 1);
            if (r < 0) r += w + 1;
            return static_cast<int32_t>(lo + r);
        }
        case kPingPong: {
            if (w == 0) return lo;
            // The ends are not repeated: for 0..4, index 5 gives q 1 and k 1, so 3, and index 9
            // gives q 2 and k 1, so 1.
            const int64_t a = std::llabs(d) - 1;
            const int64_t q = a / w;
            const int64_t k = a % w + 1;
            return static_cast<int32_t>(q % 2 != 0 ? hi - k : lo + k);
        }
        case kHold:
            return v < lo ? lo : hi;
        case kBlank:
            if (v < lo) beforeRange = true;
            if (v > hi) afterRange = true;
            return kNoFile;
        default:
            return v;
    }
}

SequencePosition MapTime(const PlaybackSettings& s, const SequencePosition& previous) {
    assert(s.ticksPerFrame > 0);
    SequencePosition out = previous;
    const int32_t n = s.fileCount;
    if (n <= 0) {
        out.index = kNoFile;
        return out;
    }
    if (n == 1 || s.singleFile) {
        const int32_t index = n == 1 ? 0 : s.indexOfName;
        out.index = out.indexA = out.indexB = index;
        out.fraction = 0.0f;
        return out;
    }
    const int32_t last = n - 1;
    float pos = PositionAt(s, last);
    // With the floor below, this rounds to the nearest file, halves upward.
    if (s.playbackSnapFrames) pos = pos + 0.5f;
    // Far positions (the parameters allow +-1e23) and NaN have no 32-bit floor: clamp them.
    if (std::isnan(pos)) pos = 0.0f;
    if (pos < kLowestPosition) pos = kLowestPosition;
    if (pos > kHighestPosition) pos = kHighestPosition;

    int32_t a = static_cast<int32_t>(pos);
    // The cast cuts toward zero, so negative fractions need a step down: -1.25 becomes -2 with
    // frac 0.75.
    if (static_cast<float>(a) > pos) a -= 1;
    const float frac = pos - static_cast<float>(a);
    int32_t b = a + 1;
    a = ApplyOutOfRange(a, 0, last, s.outOfRangeType, out.beforeRange, out.afterRange);
    if (s.playbackSnapFrames) {
        b = a;
    } else {
        b = ApplyOutOfRange(b, 0, last, s.outOfRangeType, out.beforeRange, out.afterRange);
    }
    out.indexA = a;
    out.indexB = a;
    out.fraction = 0.0f;
    if (frac > 0.0f && !s.playbackSnapFrames) {
        out.fraction = frac;
        out.indexB = b;
        // A blank partner blanks the whole position; at a fraction of exactly 0 the last file
        // still shows.
        if (b == kNoFile) {
            out.indexA = kNoFile;
            out.fraction = 0.0f;
        }
    }
    out.index = out.indexA;
    return out;
}

}  // namespace korvane
