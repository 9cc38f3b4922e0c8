#pragma once
// The host's asset enumeration: objects report the files they depend on to a callback, either
// as plain assets or as accessors through which the host can also retarget them.
#include "host/AssetUser.h"
#include "host/BaseInterface.h"

// Flags of EnumAuxFiles.
constexpr unsigned FILE_ENUM_ACCESSOR_INTERFACE = 0x1;  // the callback wants accessors
constexpr unsigned FILE_ENUM_CHECK_AWORK1 = 0x2;        // skip objects carrying A_WORK1
// The host's first work flag of an animatable's flag word (bit 28).
constexpr unsigned A_WORK1 = 1u << 28;

// One asset of one object, as the host's asset tools see and change it. The accessor is valid
// only during the callback that receives it.
class IAssetAccessor : public BaseInterface {
public:
    ~IAssetAccessor() override = default;
    virtual BaseInterface* GetInterface(const Interface_ID&) { return nullptr; }
    virtual MaxSDK::AssetManagement::AssetUser GetAsset() const = 0;
    // Points the object at another file; false when the object refuses it (it keeps the old one).
    virtual bool SetAsset(const MaxSDK::AssetManagement::AssetUser& asset) = 0;
    virtual bool IsInputAsset() const { return true; }
    virtual MaxSDK::AssetManagement::AssetType GetAssetType() const = 0;
    virtual const wchar_t* GetAssetDesc() const { return nullptr; }
    virtual const wchar_t* GetAssetTypeIcon() const { return nullptr; }
    virtual const wchar_t* GetAssetClientDesc() const { return nullptr; }
    virtual bool IsAssetPathWritable() const { return true; }
    virtual const wchar_t* GetRetargetErrorMsg() const { return nullptr; }
};

class AssetEnumCallback {
public:
    virtual ~AssetEnumCallback() = default;
    // A plain asset, reported without a way to change it.
    virtual void RecordAsset(const MaxSDK::AssetManagement::AssetUser& asset) = 0;
    // An asset with its accessor (only with FILE_ENUM_ACCESSOR_INTERFACE).
    virtual void DeclareAsset(IAssetAccessor& accessor) = 0;
};

class Scene;

// Every asset of the scene: the objects and materials of all nodes, each visited once.
void EnumSceneAuxFiles(Scene& scene, AssetEnumCallback& callback, unsigned flags);
