#include "plugin/KorvaneClassDesc.h"

#include "object/Korvane.h"
#include "plugin/ResourceStrings.h"

void* KorvaneClassDesc::Create(bool loading) { return new Korvane(loading); }

const wchar_t* KorvaneClassDesc::ClassName() { return GetString(3); }
const wchar_t* KorvaneClassDesc::Category() { return GetString(2); }
HINSTANCE KorvaneClassDesc::HInstance() { return GetResourceInstance(); }

MaxSDK::QMaxParamBlockWidget* KorvaneClassDesc::CreateQtWidget(ReferenceTarget&, IParamBlock2&, int, std::wstring&,
                                                               int&, int&) {
    return nullptr;  // the rollups arrive with the Qt user interface
}

KorvaneClassDesc& GetKorvaneClassDesc() {
    static KorvaneClassDesc desc;
    return desc;
}
