/*
 * Describes the physical material's parameters and ties them to its class descriptor.
 * GetPhysicalMaterialDesc builds the class descriptor and then the parameter descriptor, each
 * once; the material's constructor goes through it, so the parameters are in place before its
 * block is made.
 */
#include "host/PhysicalMaterial.h"

#include "host/HostClasses.h"

namespace {

ParamDef Param(ParamID id, const wchar_t* name, int type, PB2Value def) {
    ParamDef p;
    p.id = id;
    p.internalName = name;
    p.type = type;
    // P_RESET_DEFAULT makes new blocks start from the declared default, whatever value the UI last
    // remembered.
    p.flags = P_RESET_DEFAULT | (type == TYPE_FLOAT || type == TYPE_RGBA ? P_ANIMATABLE : 0);
    p.def = std::move(def);
    return p;
}

void Describe(ParamBlockDesc2& d) {
    d.AddParam(Param(kPhysBaseWeight, L"base_weight", TYPE_FLOAT, PB2Value::Float(1.0f)));
    d.AddParam(Param(kPhysBaseColor, L"base_color", TYPE_RGBA, PB2Value::Colour({0.5f, 0.5f, 0.5f})));
    d.AddParam(Param(kPhysReflColor, L"refl_color", TYPE_RGBA, PB2Value::Colour({1.0f, 1.0f, 1.0f})));
    d.AddParam(Param(kPhysRoughnessInverted, L"roughness_inv", TYPE_BOOL, PB2Value::Int(0)));
    d.AddParam(Param(kPhysRoughness, L"roughness", TYPE_FLOAT, PB2Value::Float(0.0f)));
    d.AddParam(Param(kPhysIor, L"trans_ior", TYPE_FLOAT, PB2Value::Float(1.52f)));
    d.AddParam(Param(kPhysEmission, L"emission", TYPE_FLOAT, PB2Value::Float(1.0f)));
    d.AddParam(Param(kPhysEmitColor, L"emit_color", TYPE_RGBA, PB2Value::Colour({1.0f, 1.0f, 1.0f})));
    d.AddParam(Param(kPhysBumpAmount, L"bump_map_amt", TYPE_FLOAT, PB2Value::Float(0.3f)));
    // The order here sets the reference indexes within the block: base_color_map is 0 and
    // cutout_map is 6.
    for (auto [id, name] : {std::pair{kPhysBaseColorMap, L"base_color_map"}, {kPhysReflColorMap, L"refl_color_map"},
                            {kPhysRoughnessMap, L"roughness_map"}, {kPhysEmissionMap, L"emission_map"},
                            {kPhysBumpMap, L"bump_map"}, {kPhysDisplacementMap, L"displacement_map"},
                            {kPhysCutoutMap, L"cutout_map"}})
        d.AddParam(Param(id, name, TYPE_TEXMAP, {}));
}

// Registers with the class descriptor it is given, so that it exists before any material does.
ParamBlockDesc2& PhysicalParamsDesc(ClassDesc2& cd) {
    // The descriptor is passed in because calling GetPhysicalMaterialDesc from here would re-enter
    // a static that is still being initialized.
    static ParamBlockDesc2 desc(0, L"physicalParams", 0, &cd, P_AUTO_CONSTRUCT, 0, {});
    // Tied to a static so that the list is filled once; a second run would add each parameter
    // again.
    static const bool described = (Describe(desc), true);
    (void)described;
    return desc;
}

}  // namespace

PhysicalMaterial::PhysicalMaterial() { GetPhysicalMaterialDesc().MakeAutoParamBlocks(this); }

PhysicalMaterial::~PhysicalMaterial() { DeleteAllRefs(); }

void PhysicalMaterial::SetReference(int i, RefTargetHandle target) {
    // A null or a target of another type leaves the material without a block.
    if (i == 0) pblock = dynamic_cast<IParamBlock2*>(target);
}

ClassDesc2& GetPhysicalMaterialDesc() {
    static HostClassDesc<PhysicalMaterial> desc(L"PhysicalMaterial", MATERIAL_CLASS_ID, PHYSICAL_MATERIAL_CLASS_ID);
    static const ParamBlockDesc2& params = PhysicalParamsDesc(desc);
    (void)params;
    return desc;
}
