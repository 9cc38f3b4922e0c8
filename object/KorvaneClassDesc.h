#pragma once
// The one class descriptor of the library: how the host creates Korvane objects.
#include "host/ClassDesc.h"

constexpr Class_ID KORVANE_CLASS_ID(0x6b5f2fd9, 0x2ef61c03);

class KorvaneClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(bool loading) override;
    int OkToCreate() override { return 1; }
    const wchar_t* ClassName() override;
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return KORVANE_CLASS_ID; }
    const wchar_t* Category() override;
    const wchar_t* InternalName() override { return L"Korvane"; }
    HINSTANCE HInstance() override;
    unsigned int InitialRollupPageState() override { return 0x7fffffff; }
    MaxSDK::QMaxParamBlockWidget* CreateQtWidget(ReferenceTarget& owner, IParamBlock2& paramBlock, int mapId,
                                                 std::wstring& title, int& rollupFlags,
                                                 int& rollupCategory) override;

    // Makes the rollup of one parameter map; set by the code that links the rollups. Without it
    // the object has none.
    using RollupFactory = MaxSDK::QMaxParamBlockWidget* (*)(ReferenceTarget& owner, IParamBlock2& block,
                                                           int mapId, std::wstring& title);
    void SetRollupFactory(RollupFactory factory) { rollupFactory = factory; }

private:
    RollupFactory rollupFactory = nullptr;
};

// Created on first use, thread-safe; destroyed at library unload.
KorvaneClassDesc& GetKorvaneClassDesc();
