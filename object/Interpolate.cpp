// The object's blend of the two files around its sequence position, and what the rollup says of it.
#include "mesh/BlendMeshes.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "resources/StringIds.h"

bool Korvane::Interpolate(const Mesh& a, const Mesh& b) { return BlendMeshes(a, b, fraction, mesh); }

int Korvane::InterpolationStatusText() const {
    if (ParamInt(kParamPlaybackSnapFrames) || !ParamInt(kParamEnabled)) return kStrInterpolationDisabled;
    return interpolationOk ? kStrInterpolationOk : kStrInterpolationNotPossible;
}
