// Loading a cache file: the object takes the list it was written with and shows the cache.
#include "api/ParamIds.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "platform/Path.h"

using korvane::kNoFile;
using korvane::SequenceEntry;

namespace {

// The same files with the same corrections, however their names are spelled: a cache file's
// entries are resolved against its base path with the platform's separator, the list found on
// disk keeps the separator of the name it was found from.
bool SameFiles(const std::vector<SequenceEntry>& a, const std::vector<SequenceEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (platform::PathTextKey(a[i].path) != platform::PathTextKey(b[i].path) ||
            a[i].quarterTurns != b[i].quarterTurns || !(a[i].scale == b[i].scale))
            return false;
    return true;
}

}  // namespace

void Korvane::AdoptStoredList(const std::wstring& basePath, const std::vector<std::wstring>& entries) {
    sequence.singleFile = pblock2 && pblock2->GetInt(kParamSingleFile, 0) != 0;
    const std::vector<SequenceEntry> before = sequence.Entries();
    sequence.SetRelativeList(basePath, entries);
    importReports.Clear();
    // The playback settings start over only for another list.
    ResetPlayback(!SameFiles(before, sequence.Entries()));
    watch.Renew();
    if (pblock2) pblock2->GetDesc()->ParamOption(kParamFilename, kFilenameOptionSequenceName, basePath);
}

bool Korvane::LoadCache(const std::wstring& file) {
    if (file.empty()) return false;
    FindNode();  // the log lines name it
    const bool quiet = GetCOREInterface()->GetQuietMode();
    const bool read = cache.Load(file);
    if (!quiet) ShowLoadedCache();
    // The rollups show the parameters as the load left them: the playback settings it reset went
    // in without notifications.
    InvalidateUI();
    return read;  // the reader's result, not a plain true: a failed load is no success
}

void Korvane::ShowLoadedCache() {
    Interface* core = GetCOREInterface();
    if (pblock2) {
        const bool notifications = pblock2->NotificationsEnabled();
        pblock2->EnableNotifications(false);
        const MaxSDK::AssetManagement::AssetUser asset(sequence.Name(), MaxSDK::AssetManagement::kExternalLink);
        pblock2->SetValue(kParamFilename, 0, asset);
        fileAsset = asset;
        pblock2->EnableNotifications(notifications);
    }
    position.lastIndex = kNoFile;
    ivalid = NEVER;
    UpdateMesh(core->GetTime());
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}
