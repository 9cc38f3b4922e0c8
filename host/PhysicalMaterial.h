/*
 * Declares a material whose values live in a single parameter block, reached both as block 0 and
 * as reference 0, together with the ids used to read and set them.
 */
#pragma once
// The host's physical material: everything in parameter block 0 (reference 0).
#include "host/Mtl.h"
#include "host/ParamBlock2.h"

// The parameter ids of block 0.
enum PhysicalMaterialParam : ParamID {
    // Ids are lookup keys, not positions, so gaps and order are free, but each must be unique: a
    // block finds only the first parameter with a given id.
    kPhysBaseWeight = 4,
    kPhysBaseColor = 2,
    kPhysReflColor = 3,
    kPhysRoughnessInverted = 5,
    kPhysRoughness = 30,
    kPhysIor = 33,
    kPhysEmission = 50,
    kPhysEmitColor = 51,
    kPhysBumpAmount = 230,
    kPhysBaseColorMap = 101,
    kPhysReflColorMap = 103,
    kPhysRoughnessMap = 104,
    kPhysEmissionMap = 117,
    kPhysBumpMap = 130,
    kPhysDisplacementMap = 132,
    kPhysCutoutMap = 133,
};

class PhysicalMaterial : public Mtl {
public:
    PhysicalMaterial();
    ~PhysicalMaterial() override;

    Class_ID ClassID() override { return PHYSICAL_MATERIAL_CLASS_ID; }
    void GetClassName(std::wstring& name) override { name = L"PhysicalMaterial"; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock : nullptr; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    // Set only through SetReference and null until then, so GetParamBlock(0) may return null.
    IParamBlock2* pblock = nullptr;
};

ClassDesc2& GetPhysicalMaterialDesc();
