#pragma once
// One file of a sequence, with the correction applied to its mesh after import.
#include <cstdint>
#include <string>

#include "values/SequencePosition.h"

namespace korvane {

struct SequenceEntry {
    std::wstring path;
    int32_t quarterTurns = 0;  // about X, +1 maps (x, y, z) to (x, -z, y)
    float scale = 1.0f;

    // A scale that is not a number never equals, so it counts as a change.
    bool operator==(const SequenceEntry&) const = default;
};

}  // namespace korvane
