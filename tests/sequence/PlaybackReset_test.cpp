/*
 * Checks what PlaybackResetFor asks for after a list is set. Fewer than two entries ask for
 * nothing even when the list changed; a longer unchanged list asks only for the rollup refresh.
 */
#include "sequence/PlaybackReset.h"

#include <gtest/gtest.h>

using korvane::FileSequence;
using korvane::PlaybackReset;
using korvane::PlaybackResetFor;

namespace {

TEST(PlaybackReset, OnlyAChangedListOfSeveralEntriesResetsTheParameters) {
    struct Case {
        int entries;
        bool changed;
        bool refresh;
        bool reset;
        float lastEntry;
    };
    // The last entry is a zero-based index, so 12 entries give 11; it stays 0 where no reset is
    // expected.
    const Case cases[] = {
        {0, true, false, false, 0}, {1, true, false, false, 0}, {2, false, true, false, 0},
        {2, true, true, true, 1},   {12, true, true, true, 11},
    };
    for (const auto& c : cases) {
        FileSequence sequence;
        sequence.SetList(L"C:\\m\\x.ofl", std::vector<std::wstring>(c.entries, L"C:\\m\\a.obj"));
        const PlaybackReset reset = PlaybackResetFor(sequence, c.changed);
        EXPECT_EQ(reset.refreshRollup, c.refresh) << c.entries;
        EXPECT_EQ(reset.resetParameters, c.reset) << c.entries;
        EXPECT_EQ(reset.lastEntry, c.lastEntry) << c.entries;
    }
}

}  // namespace
