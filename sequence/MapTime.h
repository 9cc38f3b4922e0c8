#pragma once
// Scene time to a position in the file sequence, from the playback parameters. Pure functions:
// the object gathers the settings, calls MapTime and stores the position it returns.
#include <cstdint>

#include "sequence/SequenceEntry.h"
#include "values/SequencePosition.h"

namespace korvane {

enum PlaybackType : int32_t {
    kOriginalRange = 0,
    kCustomStart = 1,
    kCustomRange = 2,
    kPlaybackGraph = 3,
};

enum OutOfRangeType : int32_t {
    kLoop = 0,
    kPingPong = 1,
    kHold = 2,
    kBlank = 3,
};

// What the mapping reads: parameter values (those not animated read at time 0) and the sequence.
struct PlaybackSettings {
    int32_t fileCount = 0;
    bool singleFile = false;
    int32_t indexOfName = kNoFile;  // FileSequence::IndexOfName, used with singleFile
    int32_t playbackType = kOriginalRange;
    float playbackStart = 0.0f;
    float playbackEnd = 100.0f;
    float playbackRate = 1.0f;
    float playbackFrame = 0.0f;  // at the mapped time
    bool playbackSnapFrames = true;
    int32_t outOfRangeType = kBlank;
    int32_t time = 0;  // ticks
    int32_t ticksPerFrame = 160;
};

// The position at settings.time. What the mapping does not write comes from previous: an empty
// list leaves all of it (index is then kNoFile), a single file or single-file playback leaves the
// out-of-range flags.
SequencePosition MapTime(const PlaybackSettings& settings, const SequencePosition& previous);

// The out-of-range rule applied to index v with bounds lo..hi; clears both flags, then sets one
// when a blank frame lies before or after the range.
int32_t ApplyOutOfRange(int32_t v, int32_t lo, int32_t hi, int32_t outOfRangeType,
                        bool& beforeRange, bool& afterRange);

}  // namespace korvane
