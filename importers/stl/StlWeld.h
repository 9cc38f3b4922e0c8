#pragma once
// Welding of a facet soup: the mesh's vertices come three per facet; vertices whose positions
// have exactly the same bits (so -0 and +0 stay apart) become one, the first keeping its place
// in order, and the faces are written on the merged vertices. Runs on the calling thread.
#include "host/Mesh.h"
#include "importers/common/CallbackInterrupter.h"

namespace stl {

// False when cancelled; progress from fromPercent to toPercent.
bool Weld(Mesh& mesh, platform::Interrupter& progress, int fromPercent, int toPercent);

}  // namespace stl
