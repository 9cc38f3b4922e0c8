/*
 * Picks the linked file for fewer than two entries, the list file for longer lists, and otherwise
 * no path.
 */
#include "sequence/WatchPlan.h"

namespace korvane {

WatchPlan WatchPlanFor(const FileSequence& sequence, const std::wstring& linkedFile) {
    WatchPlan plan;
    if (sequence.Count() < 2) {
        plan.path = linkedFile;
    } else if (sequence.IsListFile()) {
        plan.path = sequence.Name();
    }
    plan.followsMonitorFile = sequence.Count() <= 1 || sequence.IsListFile();
    return plan;
}

}  // namespace korvane
