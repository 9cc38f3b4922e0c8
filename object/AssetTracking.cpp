// The linked file as an asset of the host's asset tracking: reported through an accessor that
// also takes a new path from the host's retargeting.

#include "sequence/FindIllegalPathCharacter.h"
#include "host/AssetAccessor.h"
#include "host/Interface.h"
#include "host/Services.h"
#include "object/Korvane.h"
#include "platform/WideFormat.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#include "sequence/PathText.h"

using korvane::FindIllegalPathCharacter;
using korvane::PathParts;
using korvane::SplitPath;

namespace {

using MaxSDK::AssetManagement::AssetUser;

// Reads and writes the path straight through the object's parameter block, so each call sees the
// current value. EnumAuxFiles makes one on its stack for a single DeclareAsset call.
class KorvanePathAccessor : public IAssetAccessor {
public:
    explicit KorvanePathAccessor(Korvane* owner) : object(owner) {}

    AssetUser GetAsset() const override {
        return object->pblock2 ? object->pblock2->GetAssetUser(kParamFilename, 0) : AssetUser();
    }

    bool SetAsset(const AssetUser& asset) override {
        IParamBlock2* pb = object->pblock2;
        // Without a parameter block there is nowhere to store the path: refused without a message.
        if (!pb) return false;
        const std::wstring& name = asset.GetFileName();
        const PathParts parts = SplitPath(name);
        // An empty name passes and so clears the link. Any other needs a supported extension and
        // no illegal character; the test for an empty extension must come first, as substr(1)
        // throws on an empty string.
        if (name.empty() || (!parts.extension.empty() && object->IsSupportedExtension(parts.extension.substr(1)) &&
                             FindIllegalPathCharacter(parts.folder, parts.fileName) == 0)) {
            pb->SetValue(kParamFilename, 0, asset);
            return true;
        }
        // The parameter still holds its former path here; the message names the refused file.
        const std::wstring text = platform::FormatWide(GetString(kStrUnsupportedFileType), parts.fileName.c_str(), parts.extension.c_str());
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), text.c_str(), GetString(kStrClassName), MB_OK);
        return false;
    }

    bool IsInputAsset() const override { return true; }
    MaxSDK::AssetManagement::AssetType GetAssetType() const override {
        return MaxSDK::AssetManagement::kExternalLink;
    }
    const wchar_t* GetAssetDesc() const override { return nullptr; }
    const wchar_t* GetAssetClientDesc() const override { return nullptr; }
    bool IsAssetPathWritable() const override { return true; }

private:
    Korvane* object;
};

}  // namespace

// With FILE_ENUM_CHECK_AWORK1 an object whose A_WORK1 flag is set is passed over; without
// FILE_ENUM_ACCESSOR_INTERFACE nothing is declared.
void Korvane::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
    if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
    if (flags & FILE_ENUM_ACCESSOR_INTERFACE) {
        KorvanePathAccessor accessor(this);
        callback.DeclareAsset(accessor);
    }
}
