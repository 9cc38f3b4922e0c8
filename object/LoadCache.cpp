// Loading a cache file into the cache: the reader's thread body and the object's operation around it.
#include <chrono>
#include <mutex>

#include "object/BackgroundWork.h"
#include "cache/LoadMeshCache.h"
#include "object/CacheFileProgressCB.h"
#include "sequence/FindIllegalPathCharacter.h"
#include "object/OperationProgress.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "verbose/Verbose.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#include "sequence/PathText.h"

void Korvane::AdoptStoredList(const std::wstring& basePath, const std::vector<std::wstring>& entries) {
    sequence.singleFile = pblock2 && pblock2->GetInt(kParamSingleFile, 0) != 0;
    const bool changed = sequence.SetRelativeList(basePath, entries);
    importReports.Clear();
    ResetPlayback(changed);
    watch.Renew();
    if (pblock2) pblock2->GetDesc()->ParamOption(kParamFilename, kFilenameOptionSequenceName, basePath);
}

bool Korvane::ReadCacheFile() {
    if (progressDialog) progressDialog->SetText(IDC_PROGRESS_COUNT, L"0 of 0");
    cache.cacheFileDone = 0;
    const PathParts parts = SplitPath(cache.loadCacheFile);
    if (const int32_t at = FindIllegalPathCharacter(parts.folder, parts.fileName)) {
        GetVerbose().Print(1, 1, node, L"Illegal characters in filename (%d)", at);
        return false;
    }
    CacheFileProgressCB progress(*this, L"Cancel Loading Cache");
    const MeshCacheLoad read = ::LoadMeshCache(cache.loadCacheFile, cache.meshCache, cache.cacheLock, progress, node);
    if (!read.listRead) return false;
    // The list belongs to the main thread; the dialog's loop runs this before it returns.
    if (progressDialog)
        host::PostToMainThread([this, read] { AdoptStoredList(read.basePath, read.entries); });
    else
        AdoptStoredList(read.basePath, read.entries);
    return read.ok;
}

bool Korvane::LoadCache(const std::wstring& file) {
    if (file.empty()) return false;
    const auto started = std::chrono::steady_clock::now();
    cache.loadCacheFile = file;
    {
        std::lock_guard lock(cache.cacheLock);
        cache.meshCache.Clear();
    }
    INode* self = FindNode();
    GetVerbose().Print(1, 0, self, L"%ls", GetStringObject(kStrLoadingCache).c_str());
    if (GetCOREInterface()->GetQuietMode()) return ReadCacheFile();

    const bool read = RunCacheFileDialog(*this, ProgressMode::LoadingCache, started, [this] { return ReadCacheFile(); });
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
