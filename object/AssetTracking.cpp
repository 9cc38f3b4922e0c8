// The linked file as an asset of the host's asset tracking: reported through an accessor that
// also takes a new path from the host's retargeting.
#include <cwctype>

#include "host/AssetAccessor.h"
#include "host/Interface.h"
#include "host/Services.h"
#include "object/Korvane.h"
#include "plugin/ParamBlock.h"
#include "plugin/ResourceStrings.h"
#include "sequence/PathText.h"

namespace {

using MaxSDK::AssetManagement::AssetUser;

// 0 when folder and name hold no character a file name may not have, else the 1-based position of
// the first one. A folder must start with a drive, two backslashes or, on this system, "/".
int FindIllegalCharacter(const std::wstring& folder, const std::wstring& name) {
    static constexpr std::wstring_view kIllegal = L":*?\"'<>|\t";
    auto scan = [](const std::wstring& text, size_t from) -> int {
        for (size_t i = from; i < text.size(); ++i)
            if (text[i] < 32) return static_cast<int>(i + 1);
        for (size_t i = from; i < text.size(); ++i)
            if (kIllegal.find(text[i]) != std::wstring_view::npos) return static_cast<int>(i + 1);
        return 0;
    };
    if (folder.size() >= 2) {
        const bool unc = folder[0] == L'\\' && folder[1] == L'\\';
        const bool drive = folder[1] == L':' && std::iswalpha(folder[0]);
        const bool posix = folder[0] == L'/';
        if (!unc && !drive && !posix) return 1;
        if (const int at = scan(folder, posix ? 0 : 2)) return at;
    }
    return scan(name, 0);
}

class KorvanePathAccessor : public IAssetAccessor {
public:
    explicit KorvanePathAccessor(Korvane* owner) : object(owner) {}

    AssetUser GetAsset() const override {
        return object->pblock2 ? object->pblock2->GetAssetUser(kParamFilename, 0) : AssetUser();
    }

    bool SetAsset(const AssetUser& asset) override {
        IParamBlock2* pb = object->pblock2;
        if (!pb) return false;
        const std::wstring& name = asset.GetFileName();
        const PathParts parts = SplitPath(name);
        if (name.empty() || (!parts.extension.empty() && object->IsSupportedExtension(parts.extension.substr(1)) &&
                             FindIllegalCharacter(parts.folder, parts.fileName) == 0)) {
            pb->SetValue(kParamFilename, 0, asset);
            return true;
        }
        // The text's "%s" are Windows' wide strings; filled in here rather than by swprintf.
        std::wstring text = GetStringObject(12);
        for (const std::wstring* part : {&parts.fileName, &parts.extension})
            if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, *part);
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), text.c_str(), GetString(3), MB_OK);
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

void Korvane::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
    if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
    if (flags & FILE_ENUM_ACCESSOR_INTERFACE) {
        KorvanePathAccessor accessor(this);
        callback.DeclareAsset(accessor);
    }
}
