// The object's blend of the two files around its sequence position, and what the rollup says of it.
#include "verbose/Verbose.h"
#include "mesh/BlendMeshes.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "resources/StringIds.h"

using korvane::BlendMeshes;
using korvane::BlendResult;
using korvane::GetVerbose;
using korvane::MeshMatch;
using korvane::RefusalText;

// Every result but Refused counts as success, including those that treat the normals differently.
// The result stays in lastBlend for InterpolationStatusText.
bool Korvane::Interpolate(const Mesh& a, const Mesh& b) {
    bool matchedAnew = false;
    const MeshMatch& match = blendPair.Match(a, b, matchedAnew);
    lastBlend = BlendMeshes(a, b, match, position.mapped.fraction, mesh);
    if (lastBlend != BlendResult::Refused) return true;
    if (matchedAnew)  // once per pair, not once per frame
        GetVerbose().Print(2, 0, FindNode(), L"%ls and %ls do not blend: %ls",
                           sequence.PathAt(position.mapped.indexA).value_or(L"").c_str(),
                           sequence.PathAt(position.mapped.indexB).value_or(L"").c_str(), RefusalText(match).c_str());
    return false;
}

int Korvane::InterpolationStatusText() const {
    // These settings are tested first, so they decide the text whatever the last blend gave.
    if (ParamInt(kParamPlaybackSnapFrames) || !ParamInt(kParamEnabled)) return kStrInterpolationDisabled;
    // For a refused blend the pair's match names the cause: differing vertex counts have their own
    // text, and any other mismatch is put down to the faces.
    if (!interpolationOk && lastBlend == BlendResult::Refused)
        return blendPair.Last().vertices == MeshMatch::Vertices::CountsDiffer ? kStrInterpolationVertexCountsDiffer
                                                                              : kStrInterpolationFacesDiffer;
    if (!interpolationOk) return kStrInterpolationNotPossible;
    // Only reached with interpolationOk true. A build that made no blend leaves Blended here and
    // so reads as OK.
    switch (lastBlend) {
        case BlendResult::NormalsPerCorner: return kStrInterpolationNormalsPerCorner;
        case BlendResult::NormalsRecomputed: return kStrInterpolationNormalsRecomputed;
        default: return kStrInterpolationOk;
    }
}
