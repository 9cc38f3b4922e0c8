// Loading a cache file: the object takes the list it was written with and shows the cache.
#include "api/ParamIds.h"
#include "host/Interface.h"
#include "object/Korvane.h"

void Korvane::AdoptStoredList(const std::wstring& basePath, const std::vector<std::wstring>& entries) {
    sequence.singleFile = pblock2 && pblock2->GetInt(kParamSingleFile, 0) != 0;
    const bool changed = sequence.SetRelativeList(basePath, entries);
    importReports.Clear();
    ResetPlayback(changed);
    watch.Renew();
    if (pblock2) pblock2->GetDesc()->ParamOption(kParamFilename, kFilenameOptionSequenceName, basePath);
}

bool Korvane::LoadCache(const std::wstring& file) {
    if (file.empty()) return false;
    FindNode();  // the log lines name it
    const bool quiet = GetCOREInterface()->GetQuietMode();
    const bool read = cache.Load(file);
    if (quiet) return read;

    Interface* core = GetCOREInterface();
    rollups.RefreshAll(core->GetTime());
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
    return read;  // the reader's result, not a plain true: a failed load is no success
}
