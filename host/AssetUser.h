#pragma once
// A file the scene depends on, as the host's asset tracking knows it.
#include <string>

namespace MaxSDK::AssetManagement {

enum AssetType { kOtherAsset = 0, kBitmapAsset = 1, kXRefAsset = 2, kPhotometricAsset = 3, kAnimationAsset = 4,
                 kVideoPost = 5, kBatchRender = 6, kExternalLink = 7, kRenderOutput = 8, kPreRenderScript = 9,
                 kPostRenderScript = 10, kSoundAsset = 11, kContainerAsset = 12 };

class AssetUser {
public:
    AssetUser() = default;
    AssetUser(std::wstring fileName, AssetType type) : fileName_(std::move(fileName)), type_(type) {}
    const std::wstring& GetFileName() const { return fileName_; }
    // The full path as the host resolves it; here the stored name.
    const std::wstring& GetFullFilePath() const { return fileName_; }
    AssetType GetType() const { return type_; }
    bool operator==(const AssetUser&) const = default;

private:
    std::wstring fileName_;
    AssetType type_ = kOtherAsset;
};

}  // namespace MaxSDK::AssetManagement
