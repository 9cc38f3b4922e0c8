/*
 * An object's world bounds are its local box carried through the node's object transform. A
 * derived object exposes its base as reference 0 and its modifiers from 1 up. EnumGeomPipeline
 * follows such stacks down through their bases until the callback stops it.
 */
#include "host/Object.h"

#include <algorithm>

#include "host/INode.h"

void Object::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) {
    Box3 local;
    GetLocalBoundBox(t, inode, vpt, local);
    box = inode ? TransformBox(local, inode->GetObjectTM(t)) : local;
}

IDerivedObject::IDerivedObject(Object* baseObject) { ReplaceReference(0, baseObject); }

IDerivedObject::~IDerivedObject() { DeleteAllRefs(); }

void IDerivedObject::AddModifier(Modifier* mod) {
    // Reference it at the bottom, then move it to the top; dependents do not track indices.
    modifiers.push_back(nullptr);
    // The count already includes the new slot: with two modifiers before, this is reference 3,
    // stored in modifiers[2].
    ReplaceReference(NumModifiers(), mod);
    // Moves the last element to the front and keeps the others in order: [A, B, M] becomes [M, A,
    // B].
    std::rotate(modifiers.rbegin(), modifiers.rbegin() + 1, modifiers.rend());
}

RefTargetHandle IDerivedObject::GetReference(int i) {
    if (i == 0) return base;
    return (i - 1) < NumModifiers() ? modifiers[i - 1] : nullptr;
}

void IDerivedObject::SetReference(int i, RefTargetHandle target) {
    if (i == 0)
        base = dynamic_cast<Object*>(target);
    else if (i - 1 < NumModifiers())
        modifiers[i - 1] = dynamic_cast<Modifier*>(target);
}

GeomPipelineEnumProc::PipeEnumResult EnumGeomPipeline(GeomPipelineEnumProc* proc, ReferenceTarget* object) {
    // The depth limit ends the walk even if stacks refer to each other in a cycle.
    for (int depth = 0; object && depth < 256; ++depth) {
        auto* derived = dynamic_cast<IDerivedObject*>(object);
        if (proc->proc(object, nullptr, 0) == GeomPipelineEnumProc::PIPE_ENUM_STOP)
            return GeomPipelineEnumProc::PIPE_ENUM_STOP;
        if (!derived) break;
        for (int i = 0; i < derived->NumModifiers(); ++i)
            if (proc->proc(derived->GetModifier(i), derived, i) == GeomPipelineEnumProc::PIPE_ENUM_STOP)
                return GeomPipelineEnumProc::PIPE_ENUM_STOP;
        object = derived->GetObjRef();
    }
    return GeomPipelineEnumProc::PIPE_ENUM_CONTINUE;
}
