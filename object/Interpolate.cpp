// The object's blend of the two files around its sequence position, and what the rollup says of it.
#include "mesh/BlendMeshes.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "resources/StringIds.h"

bool Korvane::Interpolate(const Mesh& a, const Mesh& b) {
    lastBlend = BlendMeshes(a, b, position.mapped.fraction, mesh);
    return lastBlend != BlendResult::Refused;
}

int Korvane::InterpolationStatusText() const {
    if (ParamInt(kParamPlaybackSnapFrames) || !ParamInt(kParamEnabled)) return kStrInterpolationDisabled;
    if (!interpolationOk) return kStrInterpolationNotPossible;
    switch (lastBlend) {
        case BlendResult::NormalsPerCorner: return kStrInterpolationNormalsPerCorner;
        case BlendResult::NormalsRecomputed: return kStrInterpolationNormalsRecomputed;
        default: return kStrInterpolationOk;
    }
}
