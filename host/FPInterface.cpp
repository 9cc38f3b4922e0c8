/*
 * Registers interface descriptors and finds them, their functions and their actions by name.
 * Construction adds a descriptor to its class and, unless it is a mixin, to one shared list that
 * GetStaticInterface searches. Destruction takes it off that list again.
 */
#include "host/FPInterface.h"

#include <algorithm>

#include "host/ClassDesc.h"
#include "platform/Text.h"

namespace {
// A local static exists from the first call on, so global descriptors in other files can register
// in any initialisation order.
std::vector<FPInterfaceDesc*>& StaticInterfaces() {
    static std::vector<FPInterfaceDesc*> interfaces;
    return interfaces;
}
}  // namespace

Interface_ID FPInterface::GetID() {
    FPInterfaceDesc* desc = GetDesc();
    return desc ? desc->ID : Interface_ID();
}

FPInterfaceDesc::FPInterfaceDesc(Interface_ID id, std::wstring internalName_, int descriptionId_, ClassDesc2* cd_,
                                 int flags_)
    : ID(id), internalName(std::move(internalName_)), descriptionId(descriptionId_), cd(cd_), flags(flags_) {
    if (cd) cd->AddInterface(this);
    if (!(flags & FP_MIXIN)) StaticInterfaces().push_back(this);
}

FPInterfaceDesc::~FPInterfaceDesc() { std::erase(StaticInterfaces(), this); }

const FPFunctionDef* FPInterfaceDesc::FindFunction(const std::wstring& name) const {
    for (const FPFunctionDef& def : functions)
        if (platform::EqualsNoCase(def.internalName, name)) return &def;
    return nullptr;
}

const FPActionDef* FPInterfaceDesc::FindAction(const std::wstring& name) const {
    for (const FPActionDef& def : actions)
        if (platform::EqualsNoCase(def.internalName, name)) return &def;
    return nullptr;
}

FPInterfaceDesc* GetStaticInterface(const std::wstring& name) {
    // With equal names, the descriptor registered first is returned.
    for (FPInterfaceDesc* desc : StaticInterfaces())
        if (platform::EqualsNoCase(desc->internalName, name)) return desc;
    return nullptr;
}
