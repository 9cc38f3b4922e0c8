#pragma once
// The host's bitmap texture: a map file and its UV generator (reference 0, always present once
// constructed).
#include "host/ClassDesc.h"
#include "host/StdUVGen.h"

class BitmapTex : public Texmap {
public:
    BitmapTex();
    ~BitmapTex() override;

    Class_ID ClassID() override { return BITMAP_TEXTURE_CLASS_ID; }
    void GetClassName(std::wstring& name) override { name = L"Bitmap"; }

    const std::wstring& GetMapName() const { return mapName; }
    void SetMapName(std::wstring name);
    StdUVGen* GetTheUVGen() { return uvGen; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? uvGen : nullptr; }
    // The map file, as a bitmap asset.
    void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override;
    IOResult Save(ISave* isave) override;

protected:
    IOResult LoadChunk(ILoad* iload) override;
    void SetReference(int i, RefTargetHandle target) override;

private:
    std::wstring mapName;
    StdUVGen* uvGen = nullptr;
};

ClassDesc2& GetBitmapTexDesc();
