/*
 * Maintains both sides of a reference: the pointer a maker stores through SetReference and the
 * maker's entry in the target's dependents list. ReplaceReference updates the two together, and a
 * dying target clears the pointers that still name it. Notification and enumeration climb the
 * dependents lists from target to makers. RemapDir makes one clone per original during a group
 * copy.
 */
#include "host/Reference.h"

#include <algorithm>

Animatable::~Animatable() = default;

ReferenceMaker::~ReferenceMaker() = default;

RefResult ReferenceMaker::ReplaceReference(int i, RefTargetHandle target) {
    if (i < 0 || i >= NumRefs()) return REF_FAIL;
    RefTargetHandle old = GetReference(i);
    if (old == target) return REF_SUCCEED;
    if (old) {
        auto& deps = old->dependents;
        // A maker is listed once per reference. If two of its slots hold old, only one entry goes
        // here and old stays alive.
        auto it = std::find(deps.begin(), deps.end(), this);
        if (it != deps.end()) deps.erase(it);
    }
    SetReference(i, target);
    // A maker may refuse a target of the wrong kind: it then depends on nothing new.
    if (target && GetReference(i) == target) target->dependents.push_back(this);
    // A target nobody holds any more is deleted, as the host does.
    if (old && old->dependents.empty()) old->DeleteThis();
    return REF_SUCCEED;
}

void ReferenceMaker::DeleteAllRefs() {
    // Targets left without dependents are deleted along the way.
    for (int i = 0; i < NumRefs(); ++i) ReplaceReference(i, nullptr);
}

ReferenceTarget::~ReferenceTarget() {
    // Makers still pointing here forget this target.
    const auto makers = dependents;
    for (ReferenceMaker* maker : makers) {
        // SetReference is used directly because ReplaceReference would edit this list and could
        // call DeleteThis on a target already being destroyed.
        for (int i = 0; i < maker->NumRefs(); ++i)
            if (maker->GetReference(i) == this) maker->SetReference(i, nullptr);
    }
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID,
                                            RefMessage message, bool propagate) {
    const auto makers = dependents;  // a handler may change the list
    for (ReferenceMaker* maker : makers) {
        // Each maker gets a fresh copy. A handler may change it, and the changed value goes only
        // to that maker's own dependents.
        PartID part = partID;
        const RefResult result = maker->NotifyRefChanged(changeInt, this, part, message, propagate);
        if (result == REF_STOP) return REF_STOP;
        // Only REF_SUCCEED carries the message further up; after REF_DONTCARE this branch ends but
        // the remaining makers are still told.
        if (propagate && result != REF_STOP && maker->IsRefTarget() && result == REF_SUCCEED)
            static_cast<ReferenceTarget*>(maker)->NotifyDependents(changeInt, part, message, propagate);
    }
    return REF_SUCCEED;
}

bool ReferenceTarget::DoEnumDependents(DependentEnumProc* proc) { return EnumDependents(proc, 0); }

bool ReferenceTarget::EnumDependents(DependentEnumProc* proc, int depth) {
    if (depth > 64) return false;  // cycles are not allowed, but never loop forever
    const auto makers = dependents;
    for (ReferenceMaker* maker : makers) {
        const int r = proc->proc(maker);
        if (r == DependentEnumProc::DEP_ENUM_HALT) return true;
        // Skips what depends on this maker, while its siblings are still visited.
        if (r == DependentEnumProc::DEP_ENUM_SKIP) continue;
        if (maker->IsRefTarget() && static_cast<ReferenceTarget*>(maker)->EnumDependents(proc, depth + 1))
            return true;
    }
    return false;
}

// Two objects sharing a target get the same clone, so sharing survives the copy. A null from Clone
// is remembered too and not retried.
ReferenceTarget* RemapDir::CloneRef(ReferenceTarget* target) {
    if (!target) return nullptr;
    auto it = clones.find(target);
    if (it != clones.end()) return it->second;
    ReferenceTarget* clone = target->Clone(*this);
    clones[target] = clone;
    return clone;
}
