#pragma once
// Which file of a sequence the directory watcher should follow, and whether the monitorFile
// switch governs that watch.
#include <string>

#include "sequence/FileSequence.h"

namespace korvane {

struct WatchPlan {
    // Empty: register nothing (numbered sequences are not watched).
    std::wstring path;
    // When true, resume the watch with monitorFile on and pause it with monitorFile off; when
    // false (a numbered sequence) the switch changes nothing.
    bool followsMonitorFile = false;
};

// linkedFile is the file name of the filename parameter's asset, watched for short lists.
WatchPlan WatchPlanFor(const FileSequence& sequence, const std::wstring& linkedFile);

}  // namespace korvane
