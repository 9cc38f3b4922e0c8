#pragma once
// What the last import of each sequence position said. Written by the main thread and the
// caching workers, read by the main thread; a clean import leaves no entry.
#include <cstdint>
#include <map>

#include "api/KorvaneState.h"
#include "platform/CriticalSection.h"

class ImportReports {
public:
    void Keep(int32_t index, ImportReport report);
    ImportReport At(int32_t index) const;
    void Clear();

private:
    mutable platform::CriticalSection lock;
    std::map<int32_t, ImportReport> reports;
};
