#pragma once
// Parameter blocks: typed values by id, described once per class by a ParamBlockDesc2.
// A block notifies its owner (its dependent) with REFMSG_CHANGE when a value changes; the owner
// asks LastNotifyParamID which parameter it was.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/AssetUser.h"
#include "host/Color.h"
#include "host/Mtl.h"
#include "host/Reference.h"
#include "host/Time.h"

class ClassDesc2;
class IParamBlock2;

using ParamID = short;
using BlockID = short;
using MapID = short;

enum ParamType2 : int {
    TYPE_FLOAT = 0,
    TYPE_INT = 1,
    TYPE_RGBA = 2,
    TYPE_POINT3 = 3,
    TYPE_BOOL = 4,
    TYPE_ANGLE = 5,
    TYPE_PCNT_FRAC = 6,
    TYPE_WORLD = 7,
    TYPE_STRING = 8,
    TYPE_FILENAME = 9,
    TYPE_MTL = 11,
    TYPE_TEXMAP = 12,
    TYPE_TAB = 0x800,
    TYPE_TEXMAP_TAB = TYPE_TEXMAP | TYPE_TAB,
};

inline bool IsTabType(int type) { return (type & TYPE_TAB) != 0; }
inline int BaseType(int type) { return type & ~TYPE_TAB; }
inline bool IsRefType(int type) { return BaseType(type) == TYPE_MTL || BaseType(type) == TYPE_TEXMAP; }
// The float kinds of a base type (see BaseType): plain, world units, angles and percentages.
inline bool IsFloatType(int type) {
    return type == TYPE_FLOAT || type == TYPE_WORLD || type == TYPE_ANGLE || type == TYPE_PCNT_FRAC;
}

// Parameter flags.
constexpr int P_ANIMATABLE = 0x1;
constexpr int P_RESET_DEFAULT = 0x20;
constexpr int P_OWNERS_REF = 0x200;
constexpr int P_VARIABLE_SIZE = 0x1000;
// Descriptor flags.
constexpr int P_AUTO_CONSTRUCT = 0x2;
constexpr int P_AUTO_UI_QT = 0x20;
constexpr int P_MULTIMAP = 0x400;

// One value of any parameter type.
struct PB2Value {
    int i = 0;
    float f = 0.0f;
    std::wstring s;
    ReferenceTarget* r = nullptr;
    Color c;  // TYPE_RGBA and TYPE_POINT3

    static PB2Value Int(int v) { PB2Value x; x.i = v; return x; }
    static PB2Value Float(float v) { PB2Value x; x.f = v; return x; }
    static PB2Value String(std::wstring v) { PB2Value x; x.s = std::move(v); return x; }
    static PB2Value Colour(const Color& v) { PB2Value x; x.c = v; return x; }
};

// Set and Get hooks of one parameter.
class PBAccessor {
public:
    virtual ~PBAccessor() = default;
    virtual void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t, Interval& valid) {}
    virtual void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) {}
};

struct ParamDef {
    ParamID id = 0;
    std::wstring internalName;  // the script property name; empty = not addressable by scripts
    int type = TYPE_INT;
    int flags = 0;
    int localNameId = 0;  // string id of the label
    PB2Value def;         // declared default
    std::optional<std::pair<double, double>> range;
    int refNo = -1;       // owner's reference number (P_OWNERS_REF)
    int subAnimOrder = -1;
    int tabSize = 0;      // initial table size
    PBAccessor* accessor = nullptr;
    MaxSDK::AssetManagement::AssetType assetType = MaxSDK::AssetManagement::kOtherAsset;
    std::map<unsigned int, std::wstring> options;  // ParamOption tags (e.g. file-dialog settings)
};

// A reference parameter whose values the block holds as its own references; P_OWNERS_REF ones
// are the owner's.
inline bool BlockHoldsRef(const ParamDef& def) { return IsRefType(def.type) && !(def.flags & P_OWNERS_REF); }

class ParamBlockDesc2 {
public:
    // Registers itself with the class descriptor.
    ParamBlockDesc2(BlockID id, std::wstring internalName, int localNameId, ClassDesc2* cd, int flags, int refNo,
                    std::vector<MapID> maps);
    ParamBlockDesc2(const ParamBlockDesc2&) = delete;
    ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;

    void AddParam(ParamDef def);
    const ParamDef* GetParamDef(ParamID id) const;
    ParamDef* GetParamDef(ParamID id);
    const ParamDef* FindParamByName(const std::wstring& internalName) const;  // ignoring case
    const std::vector<ParamDef>& Params() const { return params; }
    // Sets option tag of parameter id (the host's ParamOption).
    void ParamOption(ParamID id, unsigned int tag, std::wstring value);
    // The value a new block starts from: the declared default with P_RESET_DEFAULT, else the last
    // value the user set in the UI (SetCurrentDefault).
    PB2Value StartValue(const ParamDef& def) const;
    void SetCurrentDefault(ParamID id, const PB2Value& value);
    // Asks the UI that shows blocks of this descriptor to refresh.
    void InvalidateUI();

    BlockID ID;
    std::wstring internalName;
    int localNameId;
    ClassDesc2* cd;
    int flags;
    int refNo;
    std::vector<MapID> maps;

private:
    std::vector<ParamDef> params;
    std::map<ParamID, PB2Value> currentDefaults;
};

// Turned on while the host records animation: setting an animatable value then sets a key.
bool IsAnimating();
void SetAnimateMode(bool on);

class IParamBlock2 : public ReferenceTarget {
public:
    IParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
    ~IParamBlock2() override;

    SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x82, 0); }
    ParamBlockDesc2* GetDesc() const { return desc; }
    BlockID ID() const { return desc->ID; }
    ReferenceMaker* GetOwner() const { return owner; }
    void SetOwner(ReferenceMaker* newOwner) { owner = newOwner; }

    // Typed getters; t matters only for animatable parameters.
    int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0) const;
    float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0) const;
    const wchar_t* GetStr(ParamID id, TimeValue t = 0, int tabIndex = 0) const;
    Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0) const;
    Mtl* GetMtl(ParamID id, TimeValue t = 0, int tabIndex = 0) const;
    Texmap* GetTexmap(ParamID id, TimeValue t = 0, int tabIndex = 0) const;
    const MaxSDK::AssetManagement::AssetUser& GetAssetUser(ParamID id, TimeValue t = 0, int tabIndex = 0) const;
    PB2Value GetPB2Value(ParamID id, TimeValue t = 0, int tabIndex = 0) const;

    // Setters: false for an unknown id or table index. Each change notifies the owner.
    bool SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0);
    bool SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0);
    bool SetValue(ParamID id, TimeValue t, const wchar_t* v, int tabIndex = 0);
    bool SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex = 0);
    bool SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0);
    bool SetValue(ParamID id, TimeValue t, const MaxSDK::AssetManagement::AssetUser& v, int tabIndex = 0);
    bool SetPB2Value(ParamID id, TimeValue t, const PB2Value& v, int tabIndex = 0);

    // Keys of an animatable parameter (time -> value, linear between keys, constant outside).
    const std::map<TimeValue, float>* GetKeys(ParamID id) const;
    bool IsAnimated(ParamID id) const;
    void SetKeys(ParamID id, std::map<TimeValue, float> keys);

    // Tables.
    int Count(ParamID id) const;
    bool SetCount(ParamID id, int n);
    void ZeroCount(ParamID id) { SetCount(id, 0); }
    bool Append(ParamID id, ReferenceTarget* v);

    // The parameter of the last change notification.
    ParamID LastNotifyParamID() const { return lastNotifyId; }
    // While off, changes are stored without notifying anybody.
    void EnableNotifications(bool enable) { notificationsOn = enable; }
    bool NotificationsEnabled() const { return notificationsOn; }
    // Restores every parameter to the value a new block starts from.
    void ResetAll();
    // Restores one parameter (every table entry when tabIndex is -1) to its declared default;
    // a reference-typed entry becomes none. Notifies like a change; the flags are the host's
    // (UI refresh, set handlers) and change nothing here.
    void Reset(ParamID id, int tabIndex = -1, bool updateUI = true, bool callSetHandlers = true);

    // References: the block holds the reference-typed values that are not its owner's.
    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, bool propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    struct Slot {
        const ParamDef* def;
        std::vector<PB2Value> values;         // one, or one per table element
        std::map<TimeValue, float> keys;      // animatable floats
        MaxSDK::AssetManagement::AssetUser asset;
    };
    // Fills slotOfId from the slots; the slots never change after construction.
    void IndexSlots();
    Slot* FindSlot(ParamID id);
    const Slot* FindSlot(ParamID id) const;
    // Reference index of a block-held reference value, or -1.
    int RefIndexOf(const Slot& slot, int tabIndex) const;
    // Records the parameter and tells the owner, unless notifications are off.
    void Changed(const Slot& slot);
    ReferenceTarget* ReadRef(const Slot& slot, int tabIndex) const;
    // The value at t as a reader sees it (keys, references, accessor); empty outside the table.
    PB2Value ReadValue(const Slot& slot, TimeValue t, int tabIndex) const;

    ParamBlockDesc2* desc;
    ReferenceMaker* owner;
    std::vector<Slot> entries;
    // Slot of each id from lowestId on, -1 where no parameter has the id: every read looks one up.
    std::vector<int> slotOfId;
    ParamID lowestId = 0;
    ParamID lastNotifyId = -1;
    bool notificationsOn = true;
};

// Creates a block for owner, filled with the descriptor's start values.
IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
