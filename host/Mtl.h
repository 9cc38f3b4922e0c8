#pragma once
// Materials and texture maps: named reference targets with a flag word of their own. The concrete
// classes the host provides are PhysicalMaterial, MultiMtl, BitmapTex and StdUVGen.
#include <string>

#include "host/Reference.h"

class IParamBlock2;

// Material flags (the material's own flag word, not the animatable one).
constexpr unsigned MTL_TEX_DISPLAY_ENABLED = 0x8;  // a texture of it shows in the viewport
constexpr unsigned MTL_HW_TEX_ENABLED = 0x100000;  // shown by the hardware renderer

// The classes the host provides.
constexpr Class_ID PHYSICAL_MATERIAL_CLASS_ID(0x3D6B1CEC, 0xDEADC001);
constexpr Class_ID MULTI_MATERIAL_CLASS_ID(0x200, 0);
constexpr Class_ID BITMAP_TEXTURE_CLASS_ID(0x240, 0);
constexpr Class_ID STD_UVGEN_CLASS_ID(0x100, 0);
constexpr SClass_ID UVGEN_CLASS_ID = 0xC20;

class MtlBase : public ReferenceTarget {
public:
    const std::wstring& GetName() const { return name; }
    void SetName(std::wstring n) { name = std::move(n); }

    void SetMtlFlag(unsigned mask, bool on = true) { mtlFlags = on ? (mtlFlags | mask) : (mtlFlags & ~mask); }
    bool TestMtlFlag(unsigned mask) const { return (mtlFlags & mask) != 0; }

    virtual int NumParamBlocks() { return 0; }
    virtual IParamBlock2* GetParamBlock(int i) { return nullptr; }

    // The name and the flag word; a subclass saves its chunks after these and reads them in
    // LoadChunk.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

protected:
    // Reads the open chunk when it is the class's own; others are skipped.
    virtual IOResult LoadChunk(ILoad* iload);

private:
    std::wstring name;
    unsigned mtlFlags = 0;
};

class Texmap : public MtlBase {
public:
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
};

class Mtl : public MtlBase {
public:
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    // Sub-material slots; none unless the class has them.
    virtual int NumSubMtls() { return 0; }
    virtual Mtl* GetSubMtl(int i) { return nullptr; }
    virtual void SetSubMtl(int i, Mtl* m) {}
};

// Postpones the material editor's refreshes while materials are rebuilt; calls nest. There is no
// material editor in these hosts, so only the depth is kept.
class MtlUpdateManager {
public:
    void Suspend() { ++depth; }
    void Resume() {
        if (depth > 0) --depth;
    }
    int SuspendDepth() const { return depth; }

private:
    int depth = 0;
};
