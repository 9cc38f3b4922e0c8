#pragma once
// What the object asks of its open rollups, without knowing their toolkit: the Qt rollups of
// ui/ implement these, and each registers itself under its widget while it exists, so the
// object can find the rollup behind the widget of a parameter map. Main thread only.
#include <map>

#include "host/Time.h"

class RollupLink {
public:
    virtual ~RollupLink() = default;
    virtual void UpdateUI(TimeValue t) = 0;
    virtual void RefreshTooltips() = 0;
    // Applies the shared UI style again.
    virtual void Restyle() = 0;
};

class MainRollupLink : public virtual RollupLink {
public:
    virtual void UpdateUsedFile() = 0;
    virtual void UpdateFileButton() = 0;
    virtual void EnableFileButton(bool enable) = 0;
};

class CacheRollupLink : public virtual RollupLink {
public:
    virtual void UpdateMemoryDisplay() = 0;
};

class PlaybackRollupLink : public virtual RollupLink {
public:
    virtual void ShowPlaybackType(int type) = 0;
    virtual void SetPlaybackResetValues() = 0;
    virtual void UpdateInterpolationStatus() = 0;
};

using IconRollupLink = RollupLink;

// The registry of live rollups, keyed by their widget: one per plug-in file.
inline std::map<const void*, RollupLink*>& RollupLinkRegistry() {
    static std::map<const void*, RollupLink*> links;
    return links;
}

inline void RegisterRollupLink(const void* widget, RollupLink* link) { RollupLinkRegistry()[widget] = link; }

inline void UnregisterRollupLink(const void* widget) { RollupLinkRegistry().erase(widget); }

inline RollupLink* FindRollupLink(const void* widget) {
    auto it = RollupLinkRegistry().find(widget);
    return it != RollupLinkRegistry().end() ? it->second : nullptr;
}
