/*
 * Passes a growing percent to the callback and keeps its request to stop in a flag that other
 * threads can read.
 */
#include "importers/common/ImportProgress.h"

namespace importers {

bool ImportProgress::Report(int percent) {
    // The thread test comes first, so other threads never touch lastPercent, which has no lock.
    if (std::this_thread::get_id() != owner || percent <= lastPercent || Cancelled())
        return Cancelled();
    lastPercent = percent;
    if (callback && callback->Progress(percent)) cancelled.store(true, std::memory_order_relaxed);
    return Cancelled();
}

}  // namespace importers
