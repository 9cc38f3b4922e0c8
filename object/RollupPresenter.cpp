/*
 * Passes refresh requests from the object to whichever of its four rollups are open. FindOpen
 * fills the links and Forget clears them; in between, the refreshes test each link for null before
 * using it.
 */
#include "object/RollupPresenter.h"

#include "api/ParamIds.h"
#include "host/EditPanel.h"

namespace korvane {

void RollupPresenter::FindOpen(IParamBlock2* block) {
    IEditPanel* panel = GetEditPanel();
    // Gives null without a panel or a block, so FindOpen also clears links left from an earlier
    // call.
    auto link = [&](int mapId) -> RollupLink* {
        return panel && block ? FindRollupLink(panel->GetMapWidget(*block, mapId)) : nullptr;
    };
    // A dynamic_cast of null, or of a link of another type, gives null, which counts as not open.
    main = dynamic_cast<MainRollupLink*>(link(kMapMain));
    cache = dynamic_cast<CacheRollupLink*>(link(kMapCache));
    playback = dynamic_cast<PlaybackRollupLink*>(link(kMapPlayback));
    icon = link(kMapIcon);
}

// Assigning a fresh presenter sets all four links back to null.
void RollupPresenter::Forget() { *this = RollupPresenter(); }

void RollupPresenter::RefreshAll(TimeValue t) {
    for (RollupLink* rollup : Open())
        if (rollup) rollup->UpdateUI(t);
}

void RollupPresenter::RefreshStatus() {
    if (main) main->UpdateUsedFile();
    if (playback) playback->UpdateInterpolationStatus();
}

void RollupPresenter::RefreshFileButton() {
    if (main) main->UpdateFileButton();
}

void RollupPresenter::RefreshTooltips() {
    for (RollupLink* rollup : Open())
        if (rollup) rollup->RefreshTooltips();
}

void RollupPresenter::RefreshMemoryDisplay() {
    if (cache) cache->UpdateMemoryDisplay();
}

void RollupPresenter::ShowPlaybackType(int type) {
    if (playback) playback->ShowPlaybackType(type);
}

void RollupPresenter::Restyle() {
    for (RollupLink* rollup : Open())
        if (rollup) rollup->Restyle();
}

void RollupPresenter::RefreshAfterCreation(bool hasNode, TimeValue t) {
    if (main) main->EnableFileButton(hasNode);
    if (cache) cache->UpdateUI(t);
    // The icon rollup is refreshed at time 0, not at t.
    if (icon) icon->UpdateUI(0);
}

}  // namespace korvane
