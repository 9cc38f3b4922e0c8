// Finding the node that shows the object, and what stands above it in the pipeline.
#include "host/Interface.h"
#include "object/Korvane.h"

namespace {

// Records the object at the bottom of a pipeline.
class GetBaseObject : public GeomPipelineEnumProc {
public:
    PipeEnumResult proc(ReferenceTarget* object, IDerivedObject* derObj, int) override {
        if (!derObj && object && object->ClassID() != DERIVOB_CLASS_ID) base = object;
        return PIPE_ENUM_CONTINUE;
    }
    ReferenceTarget* base = nullptr;
};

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

INode* SearchChildren(INode* parent, ReferenceTarget* target) {
    for (int i = 0; i < parent->NumberOfChildren(); ++i) {
        INode* child = parent->GetChildNode(i);
        Object* obj = child->GetObjectRef();
        if (obj && obj->ClassID() == DERIVOB_CLASS_ID) {
            GetBaseObject base;
            EnumGeomPipeline(&base, obj);
            if (base.base == target) return child;
            continue;
        }
        if (obj == target) return child;
        if (INode* found = SearchChildren(child, target)) return found;
    }
    return nullptr;
}

}  // namespace

INode* Korvane::FindNode() {
    Interface* core = GetCOREInterface();
    node = nodeHandle != 0 ? core->GetINodeByHandle(nodeHandle) : SearchChildren(core->GetRootNode(), this);
    return node;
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
