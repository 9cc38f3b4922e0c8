// The object's side of the script interface "fn": thin forwards to the parts that do the work.
#include <mutex>

#include "verbose/Verbose.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"

using korvane::GetVerbose;
using korvane::ProgressMode;
using korvane::SequenceEntry;

const wchar_t* Korvane::GetCurrentFile() {
    const std::vector<SequenceEntry>& entries = sequence.Entries();
    if (entries.empty() || !ParamInt(kParamEnabled)) return nullptr;
    if (entries.size() == 1) return entries[0].path.c_str();
    const int32_t index = NearerIndex();
    if (index < 0 || index >= static_cast<int32_t>(entries.size())) return nullptr;
    return entries[index].path.c_str();
}

void Korvane::Reload() {
    Reload(ProgressMode::Import);
    // The views show the file as read now, not the mesh they drew before.
    Interface* core = GetCOREInterface();
    core->RedrawViews(core->GetTime());
}

int Korvane::GetNumSequenceFiles() { return sequence.Count(); }

int Korvane::GetCacheSize() {
    return cache.Count();
}

int64_t Korvane::CachedSizeMB() {
    std::lock_guard lock(cache.Lock());  // caching workers add meshes meanwhile
    return cache.Cache().EstimatedSizeMB();
}

void Korvane::Verbose(int level) { GetVerbose().SetLevel(level); }
