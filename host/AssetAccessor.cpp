/*
 * Has the scene's objects and materials report their files to a callback. A_WORK1 serves as the
 * visited mark. EnumSceneAuxFiles first clears it through the reference trees, then reports
 * targets still unmarked.
 */
#include "host/AssetAccessor.h"

#include "host/Reference.h"
#include "host/Scene.h"

void ReferenceMaker::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
    if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
    if (flags & FILE_ENUM_CHECK_AWORK1) SetAFlag(A_WORK1);
    for (int i = 0; i < NumRefs(); ++i)
        if (RefTargetHandle target = GetReference(i)) target->EnumAuxFiles(callback, flags);
}

namespace {

void ClearWork1(ReferenceMaker* maker, int depth) {
    if (!maker || depth > 256) return;
    maker->ClearAFlag(A_WORK1);
    for (int i = 0; i < maker->NumRefs(); ++i) ClearWork1(maker->GetReference(i), depth + 1);
}

// Enumerates a target once, whatever its own override does with the work flag.
void EnumOnce(ReferenceTarget* target, AssetEnumCallback& callback, unsigned flags) {
    if (!target || target->TestAFlag(A_WORK1)) return;
    target->EnumAuxFiles(callback, flags);
    // Marked after the call, because an override that honours the flag would otherwise return
    // without reporting.
    target->SetAFlag(A_WORK1);
}

}  // namespace

void EnumSceneAuxFiles(Scene& scene, AssetEnumCallback& callback, unsigned flags) {
    const std::vector<INode*> nodes = scene.AllNodes();
    // Clearing finishes for all nodes before reporting starts; in one loop, a material shared by
    // two nodes would be unmarked and reported again.
    for (INode* node : nodes) {
        ClearWork1(node->GetObjectRef(), 0);
        ClearWork1(node->GetMtl(), 0);
    }
    for (INode* node : nodes) {
        EnumOnce(node->GetObjectRef(), callback, flags | FILE_ENUM_CHECK_AWORK1);
        EnumOnce(node->GetMtl(), callback, flags | FILE_ENUM_CHECK_AWORK1);
    }
}
