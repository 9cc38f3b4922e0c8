/*
 * Keeps the frame rate in an atomic, which threads may read during a change.
 */
#include "host/Time.h"

#include <atomic>

namespace {
std::atomic<int> frameRate{30};
}

int GetTicksPerFrame() { return TIME_TICKSPERSEC / frameRate.load(); }
void SetFrameRate(int framesPerSecond) {
    // Ticks per frame stay whole: 25 gives 192, while 29 is ignored.
    if (framesPerSecond > 0 && TIME_TICKSPERSEC % framesPerSecond == 0) frameRate = framesPerSecond;
}
int GetFrameRate() { return frameRate.load(); }
