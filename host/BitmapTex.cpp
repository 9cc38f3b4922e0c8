/*
 * Keeps a texture's map file name and UV generator, saves and loads the name, and reports it as an
 * asset. The constructor installs the generator through ReplaceReference, and SetReference stores
 * the pointer. SetMapName notifies dependents, while LoadChunk writes the name directly.
 */
#include "host/BitmapTex.h"

#include "host/AssetAccessor.h"
#include "host/HostClasses.h"

namespace {
constexpr USHORT kMapNameChunk = 0x4300;
constexpr ULONG kMaxMapNameUnits = 4096;
}  // namespace

BitmapTex::BitmapTex() { ReplaceReference(0, new StdUVGen()); }

BitmapTex::~BitmapTex() { DeleteAllRefs(); }

void BitmapTex::SetMapName(std::wstring name) {
    mapName = std::move(name);
    NotifyDependents(FOREVER, PART_TEXMAP, REFMSG_CHANGE);
}

void BitmapTex::SetReference(int i, RefTargetHandle target) {
    // A target of another type becomes null through the cast.
    if (i == 0) uvGen = dynamic_cast<StdUVGen*>(target);
}

void BitmapTex::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
    if (flags & FILE_ENUM_CHECK_AWORK1) {
        if (TestAFlag(A_WORK1)) return;
        SetAFlag(A_WORK1);
    }
    if (!mapName.empty()) callback.RecordAsset({mapName, MaxSDK::AssetManagement::kBitmapAsset});
}

IOResult BitmapTex::Save(ISave* isave) {
    MtlBase::Save(isave);
    isave->BeginChunk(kMapNameChunk);
    WriteText(*isave, mapName);
    isave->EndChunk();
    return IO_OK;
}

IOResult BitmapTex::LoadChunk(ILoad* iload) {
    // Chunks other than the name are left to the base class.
    if (iload->CurChunkID() != kMapNameChunk) return MtlBase::LoadChunk(iload);
    return ReadText(*iload, mapName, kMaxMapNameUnits);
}

ClassDesc2& GetBitmapTexDesc() {
    static HostClassDesc<BitmapTex> desc(L"Bitmap", TEXMAP_CLASS_ID, BITMAP_TEXTURE_CLASS_ID);
    return desc;
}
