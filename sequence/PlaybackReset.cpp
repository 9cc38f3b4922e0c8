/*
 * Asks for a parameter reset only when a changed list has two or more entries; 24 entries give
 * lastEntry 23.
 */
#include "sequence/PlaybackReset.h"

namespace korvane {

PlaybackReset PlaybackResetFor(const FileSequence& sequence, bool changed) {
    PlaybackReset reset;
    reset.refreshRollup = sequence.Count() >= 2;
    reset.resetParameters = reset.refreshRollup && changed;
    if (reset.resetParameters) reset.lastEntry = static_cast<float>(sequence.Count() - 1);
    return reset;
}

}  // namespace korvane
