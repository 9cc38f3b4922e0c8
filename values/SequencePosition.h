#pragma once
// Where a scene time falls in a file sequence: the one position type of the plug-in, from the
// time mapping to the object and the tools that ask it.
#include <cstdint>

namespace korvane {

// Sequence index meaning "no file": empty list, a blank frame, a name not in the list.
constexpr int32_t kNoFile = -99;

struct SequencePosition {
    int32_t index = kNoFile;  // what the mapping returns: indexA, or kNoFile for an empty list
    int32_t indexA = kNoFile;
    int32_t indexB = kNoFile;
    float fraction = 0.0f;  // blend weight of indexB, in [0, 1)
    bool beforeRange = false;
    bool afterRange = false;
};

}  // namespace korvane
