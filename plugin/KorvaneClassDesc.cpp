/*
 * Describes the Korvane class to the host: it creates objects, names the class and its category,
 * and supplies rollup widgets when built with them. GetKorvaneClassDesc holds the single
 * descriptor, which the action table and the function interface also refer to.
 */
#include "plugin/KorvaneClassDesc.h"

#include "object/Korvane.h"
#include "plugin/ResourceStrings.h"
#ifdef KORVANE_WITH_ROLLUPS
#include "ui/RollupFactory.h"
#endif

// Allocated with new; the caller takes over the object.
void* KorvaneClassDesc::Create(bool loading) { return new Korvane(loading); }

// The pointer leads into GetString's shared buffers and stays valid for only a few further calls,
// so a caller that keeps the name must copy it. It is null until the resource instance is set.
const wchar_t* KorvaneClassDesc::ClassName() { return GetString(3); }
const wchar_t* KorvaneClassDesc::Category() { return GetString(2); }
HINSTANCE KorvaneClassDesc::HInstance() { return GetResourceInstance(); }

MaxSDK::QMaxParamBlockWidget* KorvaneClassDesc::CreateQtWidget(ReferenceTarget& owner, IParamBlock2& paramBlock,
                                                               int mapId, std::wstring& title, int&, int&) {
#ifdef KORVANE_WITH_ROLLUPS
    return CreateKorvaneRollup(owner, paramBlock, mapId, title);
#else
    return nullptr;  // built without Qt: no rollups
#endif
}

KorvaneClassDesc& GetKorvaneClassDesc() {
    static KorvaneClassDesc desc;
    return desc;
}
