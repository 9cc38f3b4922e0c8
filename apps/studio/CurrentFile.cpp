/*
 * Looks up a named function on the "fn" interface that the class of a node's object publishes,
 * calls it and hands the result back as a string or an integer. Both queries go through CallFn,
 * and every failure there becomes an empty optional, so a caller cannot tell a missing function
 * from a failed call.
 */
#include "apps/studio/CurrentFile.h"

#include "host/ClassDesc.h"
#include "host/ClassDirectory.h"
#include "host/FPInterface.h"
#include "host/INode.h"
#include "host/Object.h"
#include "platform/Text.h"

namespace {

// Calls the function named of node's "fn" interface at t; false when there is none or it failed.
bool CallFn(INode* node, const wchar_t* name, TimeValue t, FPValue& result) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    auto* cd = obj ? dynamic_cast<ClassDesc2*>(
                         GetClassDirectory().FindClass(obj->SuperClassID(), obj->ClassID()))
                   : nullptr;
    if (!cd) return false;
    for (int n = 0; n < cd->NumInterfaces(); ++n) {
        FPInterfaceDesc* desc = cd->GetInterfaceAt(n)->GetDesc();
        // An interface counts only with the mixin flag set. The first one that matches decides:
        // when it lacks the function, the later ones are not tried.
        if (!desc || !(desc->flags & FP_MIXIN) ||
            !platform::EqualsNoCase(desc->internalName, L"fn"))
            continue;
        const FPFunctionDef* def = desc->FindFunction(name);
        auto* fn = static_cast<FPInterface*>(obj->GetInterface(desc->ID));
        return def && fn && fn->Invoke(def->id, t, result) == FPS_OK;
    }
    return false;
}

}  // namespace

std::optional<std::wstring> CurrentFileOf(INode* node, TimeValue t) {
    FPValue result;
    if (!CallFn(node, L"GetCurrentFile", t, result)) return std::nullopt;
    return result.s;
}

std::optional<int> SequenceFileCountOf(INode* node) {
    FPValue result;
    if (!CallFn(node, L"GetNumSequenceFiles", 0, result)) return std::nullopt;
    return result.i;
}
