// What the object asks of its open rollups. The rollups are found in BeginEditParams; while
// the object is not edited no rollup is open and each of these does nothing.
#include "host/EditPanel.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "api/RollupLinks.h"
#include "api/ParamIds.h"

void Korvane::RefreshStatus() {
    if (mainRollup) mainRollup->UpdateUsedFile();
    if (playbackRollup) playbackRollup->UpdateInterpolationStatus();
}

// A closed rollup stays in the array as null, so callers test each entry.
std::array<RollupLink*, 4> Korvane::Rollups() const { return {mainRollup, cacheRollup, playbackRollup, iconRollup}; }

void Korvane::RefreshRollups(TimeValue t) {
    for (RollupLink* rollup : Rollups())
        if (rollup) rollup->UpdateUI(t);
}

// The name passed in is not used; the main rollup is only told to update its button.
void Korvane::ShowFileButtonName(const std::wstring&) {
    if (mainRollup) mainRollup->UpdateFileButton();
}

void Korvane::ApplyTooltips() {
    for (RollupLink* rollup : Rollups())
        if (rollup) rollup->RefreshTooltips();
}

void Korvane::RefreshMemoryDisplay() {
    if (cacheRollup) cacheRollup->UpdateMemoryDisplay();
}

// Reads the type from the parameter at the time of the call, so the parameter must be set before
// this runs.
void Korvane::ShowPlaybackType() {
    if (playbackRollup) playbackRollup->ShowPlaybackType(ParamInt(kParamPlaybackType));
}

void Korvane::RestyleRollups() {
    for (RollupLink* rollup : Rollups())
        if (rollup) rollup->Restyle();
}

// The file button is enabled only if the object has a node by now. The cache rollup refreshes at
// the current time, the icon rollup at time 0.
void Korvane::RefreshAfterCreation() {
    if (mainRollup) mainRollup->EnableFileButton(FindNode() != nullptr);
    if (cacheRollup) cacheRollup->UpdateUI(GetCOREInterface()->GetTime());
    if (iconRollup) iconRollup->UpdateUI(0);
}

// Replaces all four links at once; one that is not found becomes null, so no link of an earlier
// edit survives.
void Korvane::FindOpenRollups() {
    IEditPanel* panel = GetEditPanel();
    // Without an edit panel or a parameter block the answer is null, and the casts below keep it
    // null.
    auto link = [&](int mapId) -> RollupLink* {
        return panel && pblock2 ? FindRollupLink(panel->GetMapWidget(*pblock2, mapId)) : nullptr;
    };
    mainRollup = dynamic_cast<MainRollupLink*>(link(kMapMain));
    cacheRollup = dynamic_cast<CacheRollupLink*>(link(kMapCache));
    playbackRollup = dynamic_cast<PlaybackRollupLink*>(link(kMapPlayback));
    iconRollup = link(kMapIcon);
}

// NearerIndex takes no time, so the position is moved to t first; the object stays at that
// position afterwards.
int Korvane::ShownIndex(TimeValue t) {
    UpdatePosition(t);
    return NearerIndex();
}
