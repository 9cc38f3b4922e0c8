/*
 * Keeps one map from a widget's address to its rollup and owns neither; registering a widget again
 * replaces its earlier link.
 */
#include "api/RollupLinks.h"

#include <map>

namespace {
std::map<const void*, RollupLink*>& Links() {
    static std::map<const void*, RollupLink*> links;
    return links;
}
}  // namespace

void RegisterRollupLink(const void* widget, RollupLink* link) { Links()[widget] = link; }

void UnregisterRollupLink(const void* widget) { Links().erase(widget); }

RollupLink* FindRollupLink(const void* widget) {
    auto it = Links().find(widget);
    return it != Links().end() ? it->second : nullptr;
}
