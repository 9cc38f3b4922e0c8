/*
 * Checks which file WatchPlanFor picks: the name passed in for a list of at most one entry, the
 * list file for a longer list, and none for a numbered sequence.
 */
#include "sequence/WatchPlan.h"

#include <gtest/gtest.h>

using korvane::FileSequence;
using korvane::WatchPlan;
using korvane::WatchPlanFor;

namespace {

TEST(WatchPlan, LinkedFileForShortListsListFileForLongOnesNothingForNumbered) {
    struct Case {
        const char* what;
        std::wstring name;
        int entries;
        std::wstring path;
        bool follows;
    };
    // The last two rows both have three entries, so the name decides: l.OFL is watched under its
    // full path, while s0001.obj gives an empty path.
    const Case cases[] = {
        {"single file", L"C:\\m\\take.obj", 1, L"take.obj", true},
        {"empty list", L"C:\\m\\take.obj", 0, L"take.obj", true},
        {"list file", L"C:\\m\\l.OFL", 3, L"C:\\m\\l.OFL", true},
        {"numbered", L"C:\\m\\s0001.obj", 3, L"", false},
    };
    for (const auto& c : cases) {
        FileSequence sequence;
        // Resolve sets the name's parts; the list itself comes from SetList.
        std::wstring name = c.name;
        sequence.Resolve(name);
        sequence.SetList(c.name, std::vector<std::wstring>(c.entries, L"C:\\m\\a.obj"));
        const WatchPlan plan = WatchPlanFor(sequence, L"take.obj");
        EXPECT_EQ(plan.path, c.path) << c.what;
        EXPECT_EQ(plan.followsMonitorFile, c.follows) << c.what;
    }
}

}  // namespace
