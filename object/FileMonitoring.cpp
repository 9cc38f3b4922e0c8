// The object as its linked-file watch sees it: what it watches, and its reactions to changes.
#include "host/Interface.h"
#include "registry/ImporterRegistry.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"

using korvane::FindImporter;
using korvane::ImporterInstance;
using korvane::ImporterRecord;
using korvane::kNoFile;

namespace {
constexpr int kRedrawForChange = 8;
}

// Gives an empty name while there is no parameter block.
std::wstring Korvane::LinkedFileName() const {
    return pblock2 ? pblock2->GetAssetUser(kParamFilename).GetFileName() : std::wstring();
}

bool Korvane::MonitorFile() const { return ParamInt(kParamMonitorFile) != 0; }

bool Korvane::Gone() const { return Animatable::IsDeleted(this); }

// Holds only for a sequence of exactly one file that is not a list file, with materials that can
// be monitored and both parameters switched on.
bool Korvane::MaterialsMonitored() const {
    return sequence.Count() == 1 && !sequence.IsListFile() && currentMaterials.monitorable &&
           ParamInt(kParamMonitorMaterial) && ParamInt(kParamUseSequenceMaterial);
}

// A list file passes an empty path, so ShowReload notifies and redraws without recording a
// reloaded file.
void Korvane::LinkedFileChanged() {
    position.lastIndex = kNoFile;
    ShowReload(sequence.IsListFile() ? std::wstring() : sequence.PathAt(0).value_or(L""));
}

// The cached mesh goes first, so that the update set off below cannot pick up the old one. A file
// counts as shown if it is either of the two mapped ones: with indexA 4 and indexB 5, a change to
// 5 reloads, while a change to 6 only refreshes the rollups.
void Korvane::SequenceFileChanged(int32_t index) {
    cache.FileChanged(index);
    const bool shown = position.lastIndex != kNoFile && (index == position.mapped.indexA || index == position.mapped.indexB);
    if (!shown) {
        rollups.RefreshAll(GetCOREInterface()->GetTime());  // the cache count
        return;
    }
    // Until an index is set again, further changes take the branch above and do not count as
    // another reload.
    position.lastIndex = kNoFile;
    ShowReload(sequence.PathAt(index).value_or(L""));
}

void Korvane::ShowReload(const std::wstring& path) {
    if (!path.empty()) {
        reloadedFile = path;
        ++reloadCount;
    }
    // Dependents are told before the redraw, so the views draw from invalidated state and not from
    // what was there before.
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    Interface* core = GetCOREInterface();
    core->RedrawViews(core->GetTime(), kRedrawForChange);
}

// Reloads materials only when an importer matches the extension, its instance has an Ext and a
// node exists. The notification and redraw follow in any case.
void Korvane::MaterialFilesChanged() {
    if (ParamInt(kParamUseSequenceMaterial) && sequence.Count() == 1) {
        const std::wstring ext = sequence.ExtensionAt(position.lastIndex);
        if (const ImporterRecord* record = FindImporter(importerRecords, ext)) {
            ImporterInstance instance(*record);
            if (instance.Ext() && FindNode()) {
                instance.Ext()->ReloadMaterials(currentMaterials, LookupOptions(ext));
                // The node's material is set to null before Apply hands over the reloaded set;
                // keep this order.
                materials.SetNodeMaterial(nullptr);
                materials.Apply(currentMaterials);
            }
        }
    }
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    Interface* core = GetCOREInterface();
    core->RedrawViews(core->GetTime(), kRedrawForChange);
}
