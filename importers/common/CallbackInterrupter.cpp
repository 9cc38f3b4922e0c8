/*
 * Turns done of total into a whole percent; the thread check precedes any use of lastPercent,
 * which therefore needs no lock.
 */
#include "importers/common/CallbackInterrupter.h"

namespace importers {

void CallbackInterrupter::Progress(int64_t done, int64_t total) {
    if (total <= 0 || std::this_thread::get_id() != owner || WasInterrupted()) return;
    const int percent = int(done * 100 / total);
    if (percent <= lastPercent) return;
    lastPercent = percent;
    if (callback && callback->Progress(percent)) cancelled.store(true, std::memory_order_relaxed);
}

}  // namespace importers
