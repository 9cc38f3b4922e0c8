// Finding the node that shows the object, and what stands above it in the pipeline.
#include "host/Interface.h"
#include "object/Korvane.h"

namespace {

// Finds an active cache modifier.
class CheckCacheMod : public GeomPipelineEnumProc {
public:
    PipeEnumResult proc(ReferenceTarget* object, IDerivedObject* derObj, int) override {
        if (!derObj) return PIPE_ENUM_CONTINUE;  // not a modifier
        if (object && object->ClassID() == CACHE_MODIFIER_CLASS_ID && !object->TestAFlag(kFlagModifierDisabled) &&
            object->TestAFlag(kFlagModifierActive)) {
            found = true;
            return PIPE_ENUM_STOP;
        }
        return PIPE_ENUM_CONTINUE;
    }
    bool found = false;
};

// Finds the scene node whose pipeline holds the object, through the object's dependents (its
// node, or the derived object its node holds): no walk over the whole scene.
class FindSceneNode : public DependentEnumProc {
public:
    int proc(ReferenceMaker* maker) override {
        auto* candidate = maker->SuperClassID() == BASENODE_CLASS_ID ? static_cast<INode*>(maker) : nullptr;
        if (!candidate || GetCOREInterface()->GetINodeByHandle(candidate->GetHandle()) != candidate)
            return DEP_ENUM_CONTINUE;
        found = candidate;
        return DEP_ENUM_HALT;
    }
    INode* found = nullptr;
};

}  // namespace

INode* Korvane::FindNode() {
    Interface* core = GetCOREInterface();
    if (nodeHandle != 0) return node = core->GetINodeByHandle(nodeHandle);
    FindSceneNode search;
    DoEnumDependents(&search);
    return node = search.found;
}

bool Korvane::IsNodeHidden(INode* n) {
    if (n->IsHidden()) return true;
    RendParams rp;
    GetCOREInterface()->SetupRendParams(rp);
    return n->IsFrozen() && (rp.extraFlags & RendParams::RENDER_HIDE_FROZEN);
}

bool Korvane::CacheModifierActive(INode* node) {
    if (!node || !node->GetObjectRef()) return false;
    CheckCacheMod check;
    EnumGeomPipeline(&check, node->GetObjectRef());
    return check.found;
}
