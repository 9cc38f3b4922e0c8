#pragma once
// The object's open rollups: found when its parameters are edited, forgotten when editing ends.
// Each refresh does nothing for a rollup that is not open. Main thread.
#include <array>

#include "api/RollupLinks.h"
#include "host/Time.h"

class IParamBlock2;

namespace korvane {

class RollupPresenter {
public:
    // Finds the open rollups of block's maps in the host's edit panel (none where not open).
    void FindOpen(IParamBlock2* block);
    void Forget();

    void RefreshAll(TimeValue t);
    // The used file and the blend's status text.
    void RefreshStatus();
    void RefreshFileButton();
    void RefreshTooltips();
    void RefreshMemoryDisplay();
    void ShowPlaybackType(int type);
    void Restyle();
    // After the creation click: the file button follows the node, cache and icon rollups refresh.
    void RefreshAfterCreation(bool hasNode, TimeValue t);

    // The main, cache, playback and icon rollups, open or not.
    std::array<RollupLink*, 4> Open() const { return {main, cache, playback, icon}; }
    PlaybackRollupLink* Playback() const { return playback; }

private:
    MainRollupLink* main = nullptr;
    CacheRollupLink* cache = nullptr;
    PlaybackRollupLink* playback = nullptr;
    RollupLink* icon = nullptr;
};

}  // namespace korvane
