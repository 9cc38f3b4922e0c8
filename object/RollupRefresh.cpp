// What the object asks of its open rollups. While the object is not edited no rollup is open
// and each of these does nothing.
#include "object/Korvane.h"

void Korvane::RefreshStatus() {}
void Korvane::RefreshRollups(TimeValue) {}
void Korvane::ShowFileButtonName(const std::wstring&) {}
void Korvane::ApplyTooltips() {}
void Korvane::RefreshMemoryDisplay() {}
void Korvane::ShowPlaybackType() {}
void Korvane::RestyleRollups() {}
