#pragma once
// The host's multi-material: numbered sub-material slots, each a reference (none allowed).
#include <vector>

#include "host/ClassDesc.h"
#include "host/Mtl.h"

class MultiMtl : public Mtl {
public:
    MultiMtl() = default;
    ~MultiMtl() override;

    Class_ID ClassID() override { return MULTI_MATERIAL_CLASS_ID; }
    void GetClassName(std::wstring& name) override { name = L"MultiMaterial"; }

    // Grows with empty slots or drops the last ones.
    void SetNumSubMtls(int n);
    int NumSubMtls() override { return static_cast<int>(subs.size()); }
    Mtl* GetSubMtl(int i) override { return i >= 0 && i < NumSubMtls() ? subs[i] : nullptr; }
    void SetSubMtl(int i, Mtl* m) override { ReplaceReference(i, m); }

    int NumRefs() override { return NumSubMtls(); }
    RefTargetHandle GetReference(int i) override { return GetSubMtl(i); }
    int NumSubs() override { return NumSubMtls(); }
    Animatable* SubAnim(int i) override { return GetSubMtl(i); }

    // The slot count, so that a loaded material has its slots before its references are set.
    IOResult Save(ISave* isave) override;

protected:
    IOResult LoadChunk(ILoad* iload) override;
    void SetReference(int i, RefTargetHandle target) override;

private:
    std::vector<Mtl*> subs;
};

ClassDesc2& GetMultiMtlDesc();
