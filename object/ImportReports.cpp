/*
 * Stores reports by sequence position under a lock; keeping a report with nothing to say erases
 * the entry, and a position without an entry reads as an empty report.
 */
#include "object/ImportReports.h"

#include <mutex>

void ImportReports::Keep(int32_t index, ImportReport report) {
    std::lock_guard guard(lock);
    if (report.error.empty() && report.warnings.empty() && !report.superseded &&
        !report.cancelled)
        reports.erase(index);
    else
        reports[index] = std::move(report);
}

ImportReport ImportReports::At(int32_t index) const {
    std::lock_guard guard(lock);
    const auto it = reports.find(index);
    return it != reports.end() ? it->second : ImportReport();
}

void ImportReports::Clear() {
    std::lock_guard guard(lock);
    reports.clear();
}
