/*
 * Carries change events from the watcher's thread to the main thread and acts on them there.
 * Queued calls share a pointer cell that the destructor sets to null, so a call that runs late
 * finds null and returns. React then sorts the id into linked file or material file and ignores an
 * id that is neither. Both kinds end in a change message to the dependents and a redraw.
 */
#include "object/FileWatchCb.h"

#include <algorithm>

#include "host/Interface.h"
#include "host/MainThread.h"
#include "registry/ImporterRegistry.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "watch/GetFileWatch.h"

namespace {
constexpr int kRedrawForChange = 8;
}

FileWatchCb::FileWatchCb(Korvane* o) : owner(std::make_shared<Korvane*>(o)) {}

// Queued calls test the cell on this same thread, so it cannot turn null between their test and
// their use of it.
FileWatchCb::~FileWatchCb() { *owner = nullptr; }

void FileWatchCb::FileModified(WatchId id) {
    host::PostToMainThread([alive = owner, id] {
        if (Korvane* k = *alive) React(*k, id);
    });
}

void FileWatchCb::RetryLater(uint64_t changes, std::chrono::milliseconds delay) {
    host::PostToMainThreadAfter(delay, [alive = owner, changes] {
        if (Korvane* k = *alive) k->RetryReload(changes);
    });
}

void FileWatchCb::React(Korvane& k, WatchId id, bool again) {
    if (Animatable::IsDeleted(&k)) return;
    IFileWatch* watch = GetFileWatch();
    const Korvane::Watches& ids = k.WatchIds();
    // Without the second test, kNoWatch would match an object whose file has no watch.
    const bool linkedFile = id == ids.file && id != kNoWatch;
    const bool materialFile = std::find(ids.materials.begin(), ids.materials.end(), id) != ids.materials.end();
    if (!linkedFile && !materialFile) return;

    // Paused until ResumeFile at the end; a return added in between would leave the file paused.
    watch->PauseFile(id);
    if (linkedFile) {
        k.LinkedFileChanged(again);
    } else if (k.pblock2->GetInt(kParamUseSequenceMaterial) && k.sequence.Count() == 1) {
        const std::wstring ext = k.sequence.ExtensionAt(k.position.lastIndex);
        if (const ImporterRecord* record = FindImporter(k.importerRecords, ext)) {
            ImporterInstance instance(*record);
            if (instance.Ext() && k.FindNode()) {
                instance.Ext()->ReloadMaterials(k.currentMaterials, k.LookupOptions(ext));
                k.SetNodeMaterial(nullptr);
                k.ApplyMaterials(k.currentMaterials);
            }
        }
    }
    k.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    Interface* core = GetCOREInterface();
    core->RedrawViews(core->GetTime(), kRedrawForChange);
    watch->ResumeFile(id);
}
