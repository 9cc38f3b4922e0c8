// The time slider's numbered ticks: a step of 1, 2 or 5 times a power of ten that keeps the
// numbers apart, whatever the range and the width.
#include <gtest/gtest.h>

#include "apps/studio/TimeSlider.h"

namespace {

TEST(TimeSlider, NumberStepKeepsTheNumbersApart) {
    struct Row {
        int frames, width, spacing, step;
    };
    for (const Row& row : {
             Row{9, 400, 30, 1},         // ten frames: every one numbered
             Row{47, 400, 30, 5},        // 2 would put the numbers 17 pixels apart
             Row{100, 800, 40, 5},
             Row{1000, 800, 40, 50},
             Row{100000, 100, 50, 50000},
             Row{0, 400, 30, 1},         // a range of one frame
             Row{40, 0, 30, 1},          // not laid out yet
             Row{3, 10, 100, 5},         // too narrow for any two: the step passes the range
         }) {
        EXPECT_EQ(TimeSlider::NumberStep(row.frames, row.width, row.spacing), row.step)
            << row.frames << " frames on " << row.width << " pixels";
    }
}

}  // namespace
