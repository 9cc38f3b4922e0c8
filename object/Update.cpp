// Linking files: from the filename parameter to a resolved sequence, and starting over.
#include "host/Interface.h"
#include "host/Services.h"
#include "object/Korvane.h"
#include "platform/WideFormat.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#include "sequence/PathText.h"
#include "sequence/PlaybackReset.h"

using korvane::kNoFile;
using korvane::PathParts;
using korvane::PlaybackReset;
using korvane::PlaybackResetFor;
using korvane::ProgressMode;
using korvane::SplitPath;

// A name with an unsupported extension returns early: the sequence, cache and watch stay as they
// were, though the materials and last index are already cleared. An empty name, which a missing
// parameter block also gives, skips that check and is resolved.
void Korvane::Update(ListSource source) {
    const bool fromStoredList = source == ListSource::StoredList;
    Interface* core = GetCOREInterface();
    std::wstring name = pblock2 ? pblock2->GetAssetUser(kParamFilename).GetFileName() : std::wstring();
    currentMaterials.Empty();
    position.lastIndex = kNoFile;

    const PathParts parts = SplitPath(name);
    // The extension comes with its dot, which the check must not see: ".abc" is tested as "abc".
    const std::wstring ext = parts.extension.empty() ? std::wstring() : parts.extension.substr(1);
    if (!name.empty() && (ext.empty() || !IsSupportedExtension(ext))) {
        if (!fromStoredList) {
            const std::wstring message =
                platform::FormatWide(GetString(kStrUnsupportedFileType), parts.fileName.c_str(), parts.extension.c_str());
            MessageBoxW(core->GetMAXHWnd(), message.c_str(), GetString(kStrClassName), MB_OK);
        }
        rollups.RefreshAll(core->GetTime());
        return;
    }

    sequence.singleFile = ParamInt(kParamSingleFile) != 0;
    if (!fromStoredList) {
        const bool changed = sequence.Resolve(name);
        ResetPlayback(changed);
    } else {
        // The playback parameters stay as they are here, since only the other branch runs
        // ResetPlayback. The stored list is used once, then emptied.
        sequence.SetRelativeList(name, storedList);
        storedList.clear();
    }
    cache.Clear();
    importReports.Clear();
    watch.Renew();

    ivalid = NEVER;
    UpdateMesh(core->GetTime());
    // A mode set by the caller, as in Reload, holds through UpdateMesh and falls back to Import
    // here.
    cache.Progress().SetMode(ProgressMode::Import);
    if (pblock2) fileAsset = pblock2->GetAssetUser(kParamFilename);
    rollups.RefreshAll(core->GetTime());
}

void Korvane::Reload(ProgressMode mode) {
    cache.Progress().SetMode(mode);
    Update(ListSource::Filename);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    // An unsupported extension makes Update return before it restores Import, so the mode is put
    // back here too.
    cache.Progress().SetMode(ProgressMode::Import);
}

void Korvane::ReloadCurrentFrame() {
    if (position.lastIndex != kNoFile) {
        // Drops just the two entries of the last mapped position, under the cache's lock; the
        // others stay cached.
        std::lock_guard lock(cache.Lock());
        cache.Cache().Remove(position.mapped.indexA);
        cache.Cache().Remove(position.mapped.indexB);
    }
    if (sequence.IsListFile()) {
        std::wstring name = sequence.Name();
        sequence.Resolve(name);  // the playback parameters stay
    }
    position.lastIndex = kNoFile;
    ivalid = NEVER;
    Interface* core = GetCOREInterface();
    UpdateMesh(core->GetTime());
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    core->RedrawViews(core->GetTime());
}

void Korvane::ResetPlayback(bool changed) {
    const PlaybackReset reset = PlaybackResetFor(sequence, changed);
    if (!pblock2) return;
    // The earlier state is put back at the end, so a caller that had notifications off keeps them
    // off.
    const bool notifications = pblock2->NotificationsEnabled();
    pblock2->EnableNotifications(false);
    if (reset.resetParameters) {
        const ParamBlockDesc2& desc = *pblock2->GetDesc();
        for (ParamID id : {kParamPlaybackStart, kParamPlaybackRate, kParamPlaybackSnapFrames, kParamOutOfRangeType,
                           kParamPlaybackType})
            pblock2->SetPB2Value(id, 0, desc.GetParamDef(id)->def);
        // The end comes from the reset computed for this sequence, not from the descriptor's
        // default as above.
        pblock2->SetValue(kParamPlaybackEnd, 0, reset.lastEntry);
    }
    pblock2->EnableNotifications(notifications);
    if (reset.refreshRollup) rollups.RefreshAll(GetCOREInterface()->GetTime());
}
