/*
 * Counts redraw requests and forwards each to the handler, if one is set, with true for a complete
 * redraw.
 */
#include "host/Interface.h"

Interface::Interface() = default;
Interface::~Interface() = default;

void Interface::SetTime(TimeValue t, bool redraw) {
    currentTime = t;
    if (redraw) RedrawViews(t);
}

void Interface::RedrawViews(TimeValue, int) {
    ++redraws;
    if (redrawHandler) redrawHandler(false);
}

void Interface::ForceCompleteRedraw() {
    ++completeRedraws;
    if (redrawHandler) redrawHandler(true);
}

Interface* GetCOREInterface() {
    // Made on the first call and shared by all callers.
    static Interface core;
    return &core;
}
