#pragma once
// The UV generator of a texture map: offsets and tilings of the map's U and V, and the
// real-world-scale switch (an integer setting, 1 on).
#include "host/ClassDesc.h"
#include "host/Mtl.h"

class StdUVGen : public MtlBase {
public:
    SClass_ID SuperClassID() override { return UVGEN_CLASS_ID; }
    Class_ID ClassID() override { return STD_UVGEN_CLASS_ID; }
    void GetClassName(std::wstring& name) override { name = L"StdUVGen"; }

    // The values do not animate; t is the host's signature.
    float GetUOffs(TimeValue t) const { return uOffset; }
    float GetVOffs(TimeValue t) const { return vOffset; }
    float GetUScl(TimeValue t) const { return uTiling; }
    float GetVScl(TimeValue t) const { return vTiling; }
    void SetUOffs(float v, TimeValue t) { Set(uOffset, v); }
    void SetVOffs(float v, TimeValue t) { Set(vOffset, v); }
    void SetUScl(float v, TimeValue t) { Set(uTiling, v); }
    void SetVScl(float v, TimeValue t) { Set(vTiling, v); }
    int GetUseRealWorldScale() const { return realWorldScale; }
    void SetUseRealWorldScale(int on) { Set(realWorldScale, on); }

    IOResult Save(ISave* isave) override;

protected:
    IOResult LoadChunk(ILoad* iload) override;

private:
    template <typename T>
    void Set(T& field, T v) {
        field = v;
        NotifyDependents(FOREVER, PART_TEXMAP, REFMSG_CHANGE);
    }

    float uOffset = 0.0f, vOffset = 0.0f;
    float uTiling = 1.0f, vTiling = 1.0f;
    int realWorldScale = 0;
};

ClassDesc2& GetStdUVGenDesc();
