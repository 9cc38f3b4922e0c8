/*
 * Answers the host's questions about the plug-in class: it makes the object, supplies its display
 * strings and hands rollup creation to the factory set on the one shared descriptor.
 */
#include "object/KorvaneClassDesc.h"

#include "object/Korvane.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"

void* KorvaneClassDesc::Create(bool loading) { return new Korvane(loading); }

const wchar_t* KorvaneClassDesc::ClassName() { return GetString(kStrClassName); }
const wchar_t* KorvaneClassDesc::Category() { return GetString(kStrCategory); }
HINSTANCE KorvaneClassDesc::HInstance() { return GetResourceInstance(); }

// The two unnamed outputs, rollup flags and category, keep the values the caller gave them.
MaxSDK::QMaxParamBlockWidget* KorvaneClassDesc::CreateQtWidget(ReferenceTarget& owner, IParamBlock2& paramBlock,
                                                               int mapId, std::wstring& title, int&, int&) {
    return rollupFactory ? rollupFactory(owner, paramBlock, mapId, title) : nullptr;
}

KorvaneClassDesc& GetKorvaneClassDesc() {
    static KorvaneClassDesc desc;
    return desc;
}
