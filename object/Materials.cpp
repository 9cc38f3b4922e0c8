// The materials that came with the shown file, on the object's node.
#include "object/Korvane.h"

void Korvane::ApplyMaterials(const MaterialSet& set) { appliedMaterials = set; }

void Korvane::SetNodeMaterial(Mtl* material) {
    INode* found = FindNode();
    if (!found) return;
    SetAFlag(kFlagAssigningMaterial);
    found->SetMtl(material);
}
