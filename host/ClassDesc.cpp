/*
 * Looks up and creates a class's parameter blocks, and passes edit calls to the installed panel,
 * doing nothing when there is none.
 */
#include "host/ClassDesc.h"

#include "host/EditPanel.h"
#include "host/ParamBlock2.h"

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(int blockId) {
    for (ParamBlockDesc2* desc : paramBlockDescs)
        if (desc->ID == blockId) return desc;
    return nullptr;
}

// Each block goes into the reference slot its descriptor names in refNo; descriptors without
// P_AUTO_CONSTRUCT are skipped, so their slots stay as they were.
void ClassDesc2::MakeAutoParamBlocks(ReferenceTarget* obj) {
    for (ParamBlockDesc2* desc : paramBlockDescs)
        if (desc->flags & P_AUTO_CONSTRUCT) obj->ReplaceReference(desc->refNo, CreateParameterBlock2(desc, obj));
}

void ClassDesc2::BeginEditParams(Interface* ip, ReferenceTarget* obj, unsigned long flags, Animatable* prev) {
    if (IEditPanel* panel = GetEditPanel()) panel->BeginEditParams(*this, *obj);
}

void ClassDesc2::EndEditParams(Interface* ip, ReferenceTarget* obj, unsigned long flags, Animatable* next) {
    if (IEditPanel* panel = GetEditPanel()) panel->EndEditParams(*this, *obj);
}

void ParamBlockDesc2::InvalidateUI() {
    if (IEditPanel* panel = GetEditPanel()) panel->InvalidateUI(*this);
}
