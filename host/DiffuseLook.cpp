/*
 * Reads a material's viewport colour and texture file from its parameter block, falling back to
 * the given colour, and picks a face's sub-material.
 */
#include "host/DiffuseLook.h"

#include "host/BitmapTex.h"
#include "host/Mtl.h"
#include "host/PhysicalMaterial.h"

DiffuseLook DiffuseLookOf(Mtl* mtl, const Point3& fallback) {
    DiffuseLook look{fallback, {}};
    if (!mtl || mtl->ClassID() != PHYSICAL_MATERIAL_CLASS_ID || !mtl->GetParamBlock(0)) return look;
    IParamBlock2* block = mtl->GetParamBlock(0);
    const Color base = block->GetColor(kPhysBaseColor);
    look.color = Point3(base.r, base.g, base.b);
    Texmap* map = block->GetTexmap(kPhysBaseColorMap);
    // The class id check is what permits the static_cast below.
    if (map && map->ClassID() == BITMAP_TEXTURE_CLASS_ID &&
        mtl->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED))
        look.textureFile = static_cast<BitmapTex*>(map)->GetMapName();
    return look;
}

Mtl* FaceMaterial(Mtl* mtl, MtlID id) {
    if (!mtl || mtl->NumSubMtls() == 0) return mtl;
    // The remainder wraps large ids: with 3 sub-materials, id 5 shows number 2.
    return mtl->GetSubMtl(id % mtl->NumSubMtls());
}
