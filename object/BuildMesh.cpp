// The build path: which file belongs to the time, fetching and blending its mesh, scaling it.
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <optional>
#include <utility>

#include "host/ArrayCopy.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"

using korvane::BlendResult;
using korvane::kFlagAssigningMaterial;
using korvane::kNoFile;

namespace {

// Records whether the last scene-node dependent met is visible.
class VisibleEnumProc : public DependentEnumProc {
public:
    int proc(ReferenceMaker* maker) override {
        if (maker->SuperClassID() == BASENODE_CLASS_ID) {
            metNode = true;
            visible = !static_cast<INode*>(maker)->IsHidden();
        }
        return DEP_ENUM_CONTINUE;
    }
    bool metNode = false;
    bool visible = false;
};

}  // namespace

void Korvane::BuildMesh(TimeValue t) { BuildMesh(t, std::nullopt); }

void Korvane::BuildMesh(TimeValue t, std::optional<int> mapped) {
    if (!ParamInt(kParamEnabled)) {
        mesh.FreeAll();
        position.lastIndex = kNoFile;
        interpolationOk = true;
        lastBlend = BlendResult::Blended;
        rollups.RefreshStatus();
        return;
    }
    INode* found = FindNode();
    if (!mapped && CacheModifierActive(found) && !forceBuild) return;
    forceBuild = false;
    ivalid = FOREVER;

    // Hidden nodes without a visible instance import nothing.
    if (found && IsNodeHidden(found)) {
        VisibleEnumProc visible;
        DoEnumDependents(&visible);
        if (!visible.metNode || !visible.visible) return;
    }
    if (TestAFlag(kFlagBuildSuppressed) || Animatable::IsDeleted(found)) return;

    const int index = mapped ? *mapped : UpdatePosition(t);
    bool fractionChanged = false;
    if (position.lastFraction != position.mapped.fraction) {
        fractionChanged = true;
        position.lastFraction = position.mapped.fraction;
    }

    if (index == kNoFile) {
        interpolationOk = true;
        lastBlend = BlendResult::Blended;
        rollups.RefreshStatus();
        position.lastIndex = kNoFile;
        mesh.FreeAll();
    } else if (fractionChanged || index != position.lastIndex || (sequence.Count() >= 2 && position.mapped.fraction > 0.0f)) {
        position.lastIndex = index;
        if (sequence.Count() > 0) RebuildFromAcquired();
    }

    const float s = ParamFloat(kParamScale, t);
    if (position.lastScaleStale || s != position.lastScale) {
        // Right after a rebuild the mesh holds baseVerts, which a scale of 1 leaves as they are.
        const bool identity = position.lastScaleStale && s == 1.0f;
        const int n = identity ? 0 : std::min<int>(mesh.getNumVerts(), static_cast<int>(baseVerts.size()));
        constexpr int kGrain = 1 << 14;
        const auto body = [&](const tbb::blocked_range<int>& r) {
            for (int i = r.begin(); i != r.end(); ++i) mesh.verts[i] = baseVerts[i] * s;
        };
        // One grain runs here: entering the scheduler for it wakes the workers for nothing.
        if (n <= kGrain)
            body(tbb::blocked_range<int>(0, n));
        else
            tbb::parallel_for(tbb::blocked_range<int>(0, n, kGrain), body);
        position.lastScale = s;
        position.lastScaleStale = false;
    }
    mesh.InvalidateGeomCache();
    ivalid.SetInstant(t);
}

void Korvane::RebuildFromAcquired() {
    interpolationOk = true;
    lastBlend = BlendResult::Blended;
    MaterialSet setA, setB;
    bool ownsA = false, ownsB = false;
    Mesh* a = AcquireMesh(position.mapped.indexA, setA, ownsA);
    if (!a && watch.TakeReadSetAside()) {
        // A reload raced the next save: the mesh and materials shown stay until its close reloads.
        rollups.RefreshAll(GetCOREInterface()->GetTime());
        return;
    }
    Mesh* b = nullptr;
    const MaterialSet* source = &setA;
    // A mesh imported for this build alone is moved, not copied: a copy of millions of vertices
    // would hold up the work after the import, a waiting interrupt among it.
    const auto take = [this](Mesh& from, bool owned) {
        if (owned)
            mesh = std::move(from);
        else
            mesh = from;
    };

    if (!a) {
        mesh.FreeAll();
        materials.Forget();
    } else {
        if (position.mapped.indexA == position.mapped.indexB) {
            take(*a, ownsA);
        } else if (sequence.ExtensionAt(position.mapped.indexA) != sequence.ExtensionAt(position.mapped.indexB)) {
            interpolationOk = false;
            take(*a, ownsA);
        } else if (!(b = AcquireMesh(position.mapped.indexB, setB, ownsB))) {
            take(*a, ownsA);
        } else if (Interpolate(*a, *b)) {
            interpolationOk = true;
            if (position.mapped.fraction >= 0.5f) source = &setB;
        } else {
            interpolationOk = false;
            if (position.mapped.fraction < 0.5f) {
                take(*a, ownsA);
            } else {
                take(*b, ownsB);
                source = &setB;
            }
        }
        if (ownsA) delete a;
        if (ownsB) delete b;
        materials.Apply(*source);
    }

    CopyArray(baseVerts, mesh.verts);
    position.lastScaleStale = true;
    rollups.RefreshAll(GetCOREInterface()->GetTime());  // the status texts among them
}

Interval Korvane::ObjectValidity(TimeValue t) {
    if (CacheModifierActive(FindNode())) return FOREVER;
    if (TestAFlag(kFlagAssigningMaterial)) {
        ClearAFlag(kFlagAssigningMaterial);
        return Interval(t, t);
    }
    if (ParamInt(kParamEnabled) && !rendering) {
        const int index = UpdatePosition(t);
        const float s = ParamFloat(kParamScale, t);
        if (s != position.lastScale || index != position.lastIndex || position.lastFraction != position.mapped.fraction) {
            ivalid = NEVER;
            if (!ivalid.InInterval(t)) BuildMesh(t, index);  // as UpdateMesh, without mapping t again
        }
    }
    return Interval(t, t);
}
