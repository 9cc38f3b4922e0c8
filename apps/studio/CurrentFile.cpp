/*
 * Asks a node's object for its file without knowing the object's class: the descriptor found by
 * its class ids gives the function's id by name, and the object's own interface is then invoked
 * with it at time t. A step that fails gives no value.
 */
#include "apps/studio/CurrentFile.h"

#include "host/ClassDesc.h"
#include "host/ClassDirectory.h"
#include "host/FPInterface.h"
#include "host/INode.h"
#include "host/Object.h"
#include "platform/Text.h"

std::optional<std::wstring> CurrentFileOf(INode* node, TimeValue t) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    auto* cd = obj ? dynamic_cast<ClassDesc2*>(
                         GetClassDirectory().FindClass(obj->SuperClassID(), obj->ClassID()))
                   : nullptr;
    if (!cd) return std::nullopt;
    // The first mixin interface named "fn" decides: if it lacks the function or the call fails,
    // later ones are not tried.
    for (int n = 0; n < cd->NumInterfaces(); ++n) {
        FPInterfaceDesc* desc = cd->GetInterfaceAt(n)->GetDesc();
        if (!desc || !(desc->flags & FP_MIXIN) ||
            !platform::EqualsNoCase(desc->internalName, L"fn"))
            continue;
        const FPFunctionDef* def = desc->FindFunction(L"GetCurrentFile");
        auto* fn = static_cast<FPInterface*>(obj->GetInterface(desc->ID));
        FPValue result;
        if (!def || !fn || fn->Invoke(def->id, t, result) != FPS_OK) return std::nullopt;
        return result.s;
    }
    return std::nullopt;
}
