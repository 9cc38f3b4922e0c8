#pragma once
// What the playback parameters become after a new list is resolved (or a cache file's list set).
#include <cstdint>

#include "sequence/FileSequence.h"

namespace korvane {

struct PlaybackReset {
    // Two or more entries: refresh the playback rollup.
    bool refreshRollup = false;
    // And the list changed: playbackStart, playbackRate, playbackSnapFrames, outOfRangeType and
    // playbackType go back to their defaults (in this order), then playbackEnd = lastEntry at time
    // 0.
    bool resetParameters = false;
    float lastEntry = 0.0f;
};

PlaybackReset PlaybackResetFor(const FileSequence& sequence, bool changed);

}  // namespace korvane
