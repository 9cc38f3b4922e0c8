/*
 * Keeps typed parameter values by id, driven by a descriptor that lists the parameters of a class.
 * A block makes one slot per definition, in descriptor order, and finds slots through an index
 * table. Reads run through ReadValue, which adds keys, references and the accessor; single-value
 * writes meet in SetPB2Value, which ends in Changed to tell dependents. Reference values the block
 * holds are numbered by walking the slots, so RefIndexOf, NumRefs, GetReference and SetReference
 * must agree on the same walk. Slots point into the descriptor's parameter list, so add all
 * parameters before the first block is made.
 */
#include "host/ParamBlock2.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "host/ClassDesc.h"
#include "platform/Text.h"

namespace {
std::atomic<bool> animateMode{false};
// GetAssetUser returns a reference, so an unknown id needs an object that outlives the call.
const MaxSDK::AssetManagement::AssetUser kNoAsset;
}  // namespace

bool IsAnimating() { return animateMode.load(); }
void SetAnimateMode(bool on) { animateMode = on; }

// ---- ParamBlockDesc2

ParamBlockDesc2::ParamBlockDesc2(BlockID id, std::wstring internalName_, int localNameId_, ClassDesc2* cd_,
                                 int flags_, int refNo_, std::vector<MapID> maps_)
    : ID(id),
      internalName(std::move(internalName_)),
      localNameId(localNameId_),
      cd(cd_),
      flags(flags_),
      refNo(refNo_),
      maps(std::move(maps_)) {
    // The class descriptor is given this object's address, which is why the descriptor cannot be
    // copied.
    if (cd) cd->AddParamBlockDesc(this);
}

// Adding may move the whole list in memory, which invalidates pointers from GetParamDef and those
// kept in the slots of existing blocks.
void ParamBlockDesc2::AddParam(ParamDef def) { params.push_back(std::move(def)); }

const ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) const {
    for (const ParamDef& def : params)
        if (def.id == id) return &def;
    return nullptr;
}

ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) {
    for (ParamDef& def : params)
        if (def.id == id) return &def;
    return nullptr;
}

const ParamDef* ParamBlockDesc2::FindParamByName(const std::wstring& name) const {
    // Nameless parameters are skipped, so even an empty search name finds none of them.
    for (const ParamDef& def : params)
        if (!def.internalName.empty() && platform::EqualsNoCase(def.internalName, name)) return &def;
    return nullptr;
}

void ParamBlockDesc2::ParamOption(ParamID id, unsigned int tag, std::wstring value) {
    if (ParamDef* def = GetParamDef(id)) def->options[tag] = std::move(value);
}

// With a declared default of 0.3 and a user value of 0.7, a new block starts at 0.7, or at 0.3 if
// the parameter has P_RESET_DEFAULT.
PB2Value ParamBlockDesc2::StartValue(const ParamDef& def) const {
    if (!(def.flags & P_RESET_DEFAULT)) {
        auto it = currentDefaults.find(def.id);
        if (it != currentDefaults.end()) return it->second;
    }
    return def.def;
}

void ParamBlockDesc2::SetCurrentDefault(ParamID id, const PB2Value& value) {
    // Unknown ids are ignored. Reference types are refused because a remembered pointer would not
    // be held as a reference by anyone here.
    if (const ParamDef* def = GetParamDef(id); def && !IsRefType(def->type)) currentDefaults[id] = value;
}

// ---- IParamBlock2

IParamBlock2::IParamBlock2(ParamBlockDesc2* desc_, ReferenceMaker* owner_) : desc(desc_), owner(owner_) {
    for (const ParamDef& def : desc->Params()) {
        Slot slot{&def, {}, {}, {}};
        // Table entries start as blank values, not from StartValue; a negative size counts as
        // zero.
        if (IsTabType(def.type)) {
            slot.values.resize(static_cast<size_t>(std::max(def.tabSize, 0)));
        } else {
            PB2Value start = desc->StartValue(def);
            start.r = nullptr;  // references start empty
            slot.values.push_back(start);
            if (BaseType(def.type) == TYPE_FILENAME) slot.asset = {start.s, def.assetType};
        }
        entries.push_back(std::move(slot));
    }
    IndexSlots();
}

void IParamBlock2::IndexSlots() {
    if (entries.empty()) return;
    // Computed as int, since the distance between two short ids may not fit in a short. Ids 2, 4
    // and 30 give a table of 29 places, with slots at offsets 0, 2 and 28 and -1 elsewhere.
    int low = entries[0].def->id, high = low;
    for (const Slot& slot : entries) {
        low = std::min<int>(low, slot.def->id);
        high = std::max<int>(high, slot.def->id);
    }
    lowestId = static_cast<ParamID>(low);
    slotOfId.assign(static_cast<size_t>(high - low + 1), -1);
    // The first slot of an id wins, as a walk over the slots would find it.
    for (size_t s = entries.size(); s-- > 0;) slotOfId[entries[s].def->id - low] = static_cast<int>(s);
}

// References are dropped here, while this class's overrides can still be reached; in a base
// destructor virtual calls would no longer arrive at them.
IParamBlock2::~IParamBlock2() { DeleteAllRefs(); }

IParamBlock2::Slot* IParamBlock2::FindSlot(ParamID id) {
    return const_cast<Slot*>(std::as_const(*this).FindSlot(id));
}

const IParamBlock2::Slot* IParamBlock2::FindSlot(ParamID id) const {
    const size_t offset = static_cast<size_t>(int(id) - int(lowestId));  // below the lowest id wraps to large
    // A block without parameters has an empty table, so each id fails the first test.
    if (offset >= slotOfId.size() || slotOfId[offset] < 0) return nullptr;
    return &entries[static_cast<size_t>(slotOfId[offset])];
}

namespace {

float Interpolate(const std::map<TimeValue, float>& keys, TimeValue t) {
    auto next = keys.lower_bound(t);
    if (next == keys.end()) return std::prev(next)->second;
    if (next->first == t || next == keys.begin()) return next->second;
    auto prev = std::prev(next);
    const double u = double(t - prev->first) / double(next->first - prev->first);
    return static_cast<float>(prev->second + (next->second - prev->second) * u);
}
}  // namespace

ReferenceTarget* IParamBlock2::ReadRef(const Slot& slot, int tabIndex) const {
    // The block stores no pointer for such a parameter; the owner's reference is asked on each
    // read, so a block without an owner reads null.
    if (slot.def->flags & P_OWNERS_REF) return owner ? owner->GetReference(slot.def->refNo) : nullptr;
    return slot.values[tabIndex].r;
}

PB2Value IParamBlock2::ReadValue(const Slot& slot, TimeValue t, int tabIndex) const {
    if (tabIndex < 0 || tabIndex >= static_cast<int>(slot.values.size())) return {};
    PB2Value v = slot.values[tabIndex];
    // Once there are keys they hide the stored float, which stays in the slot and shows again when
    // the keys are removed.
    if (!slot.keys.empty()) v.f = Interpolate(slot.keys, t);
    if (IsRefType(slot.def->type)) v.r = ReadRef(slot, tabIndex);
    // The accessor runs last, so it sees the finished value and may replace it in this copy
    // without touching the slot.
    if (slot.def->accessor) {
        Interval valid = FOREVER;
        slot.def->accessor->Get(v, owner, slot.def->id, tabIndex, t, valid);
    }
    return v;
}

PB2Value IParamBlock2::GetPB2Value(ParamID id, TimeValue t, int tabIndex) const {
    const Slot* slot = FindSlot(id);
    return slot ? ReadValue(*slot, t, tabIndex) : PB2Value{};
}

int IParamBlock2::GetInt(ParamID id, TimeValue t, int tabIndex) const {
    const Slot* slot = FindSlot(id);
    if (!slot) return 0;
    const PB2Value v = ReadValue(*slot, t, tabIndex);
    const int type = BaseType(slot->def->type);
    // Conversion cuts off the fraction, so a stored 2.9 reads as 2.
    return type == TYPE_FLOAT || type == TYPE_WORLD ? static_cast<int>(v.f) : v.i;
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tabIndex) const {
    const Slot* slot = FindSlot(id);
    if (!slot) return 0.0f;
    const PB2Value v = ReadValue(*slot, t, tabIndex);
    const int type = BaseType(slot->def->type);
    return type == TYPE_INT || type == TYPE_BOOL ? static_cast<float>(v.i) : v.f;
}

// Points into the slot's own string instead of going through ReadValue, whose result is a
// temporary copy. The accessor is therefore not asked, and the pointer holds only until the value
// changes or the table is resized.
const wchar_t* IParamBlock2::GetStr(ParamID id, TimeValue t, int tabIndex) const {
    const Slot* slot = FindSlot(id);
    if (!slot || tabIndex < 0 || tabIndex >= static_cast<int>(slot->values.size())) return nullptr;
    return slot->values[tabIndex].s.c_str();
}

Color IParamBlock2::GetColor(ParamID id, TimeValue t, int tabIndex) const { return GetPB2Value(id, t, tabIndex).c; }

Mtl* IParamBlock2::GetMtl(ParamID id, TimeValue t, int tabIndex) const {
    // Null when the entry is empty or holds some other kind of target.
    return dynamic_cast<Mtl*>(GetPB2Value(id, t, tabIndex).r);
}

Texmap* IParamBlock2::GetTexmap(ParamID id, TimeValue t, int tabIndex) const {
    return dynamic_cast<Texmap*>(GetPB2Value(id, t, tabIndex).r);
}

const MaxSDK::AssetManagement::AssetUser& IParamBlock2::GetAssetUser(ParamID id, TimeValue t, int tabIndex) const {
    const Slot* slot = FindSlot(id);
    return slot ? slot->asset : kNoAsset;
}

void IParamBlock2::Changed(const Slot& slot) {
    // Recorded before notifying, because the owner asks for the id while it handles the message.
    // It is recorded even when notifications are off.
    lastNotifyId = slot.def->id;
    if (notificationsOn) NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

bool IParamBlock2::SetPB2Value(ParamID id, TimeValue t, const PB2Value& in, int tabIndex) {
    Slot* slot = FindSlot(id);
    if (!slot || tabIndex < 0 || tabIndex >= static_cast<int>(slot->values.size())) return false;
    PB2Value v = in;
    // The accessor works on the copy and may alter it before anything is stored.
    if (slot->def->accessor) slot->def->accessor->Set(v, owner, id, tabIndex, t);
    const int type = BaseType(slot->def->type);
    PB2Value& stored = slot->values[tabIndex];
    if (IsRefType(type)) {
        if (slot->def->flags & P_OWNERS_REF) {
            if (owner) owner->ReplaceReference(slot->def->refNo, v.r);
        } else {
            // The pointer is not written to the slot here: replacing the reference comes back
            // through SetReference, which stores it, so bookkeeping and slot stay in step.
            ReplaceReference(RefIndexOf(*slot, tabIndex), v.r);
        }
    } else if (IsFloatType(type)) {
        // A parameter that already has keys gets a key at t even when animate mode is off, since a
        // plain stored value would be hidden by the keys.
        if ((slot->def->flags & P_ANIMATABLE) && (IsAnimating() || !slot->keys.empty()))
            slot->keys[t] = v.f;
        else
            stored.f = v.f;
    } else if (type == TYPE_STRING || type == TYPE_FILENAME) {
        stored.s = v.s;
        // The asset mirrors the file name and has to be renewed with it, as GetAssetUser reads
        // only the asset.
        if (type == TYPE_FILENAME) slot->asset = {v.s, slot->def->assetType};
    } else if (type == TYPE_RGBA || type == TYPE_POINT3) {
        stored.c = v.c;
    } else {
        stored.i = v.i;
    }
    Changed(*slot);
    return true;
}

// SetPB2Value stores just the field that fits the parameter's type, so an int 3 for a float
// parameter must become 3.0 first; otherwise the untouched float field, 0, would be stored.
bool IParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tabIndex) {
    const Slot* slot = FindSlot(id);
    if (slot && (BaseType(slot->def->type) == TYPE_FLOAT || BaseType(slot->def->type) == TYPE_WORLD))
        return SetPB2Value(id, t, PB2Value::Float(static_cast<float>(v)), tabIndex);
    return SetPB2Value(id, t, PB2Value::Int(v), tabIndex);
}

bool IParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tabIndex) {
    const Slot* slot = FindSlot(id);
    if (slot && (BaseType(slot->def->type) == TYPE_INT || BaseType(slot->def->type) == TYPE_BOOL))
        return SetPB2Value(id, t, PB2Value::Int(static_cast<int>(v)), tabIndex);
    return SetPB2Value(id, t, PB2Value::Float(v), tabIndex);
}

bool IParamBlock2::SetValue(ParamID id, TimeValue t, const wchar_t* v, int tabIndex) {
    return SetPB2Value(id, t, PB2Value::String(v ? v : L""), tabIndex);
}

bool IParamBlock2::SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex) {
    return SetPB2Value(id, t, PB2Value::Colour(v), tabIndex);
}

bool IParamBlock2::SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex) {
    PB2Value value;
    value.r = v;
    return SetPB2Value(id, t, value, tabIndex);
}

bool IParamBlock2::SetValue(ParamID id, TimeValue t, const MaxSDK::AssetManagement::AssetUser& v, int tabIndex) {
    // Only the file name is taken over; the asset type comes from the parameter's definition.
    return SetPB2Value(id, t, PB2Value::String(v.GetFileName()), tabIndex);
}

// Null means an unknown id, while a known parameter without animation gives an empty map. The
// pointer looks into the slot, so it shows later changes.
const std::map<TimeValue, float>* IParamBlock2::GetKeys(ParamID id) const {
    const Slot* slot = FindSlot(id);
    return slot ? &slot->keys : nullptr;
}

bool IParamBlock2::IsAnimated(ParamID id) const {
    const Slot* slot = FindSlot(id);
    return slot && !slot->keys.empty();
}

// Replaces the whole curve. An empty map ends the animation, and the stored value counts again.
// Ignored for parameters without P_ANIMATABLE.
void IParamBlock2::SetKeys(ParamID id, std::map<TimeValue, float> keys) {
    if (Slot* slot = FindSlot(id); slot && (slot->def->flags & P_ANIMATABLE)) {
        slot->keys = std::move(keys);
        Changed(*slot);
    }
}

int IParamBlock2::Count(ParamID id) const {
    const Slot* slot = FindSlot(id);
    return slot && IsTabType(slot->def->type) ? static_cast<int>(slot->values.size()) : 0;
}

bool IParamBlock2::SetCount(ParamID id, int n) {
    Slot* slot = FindSlot(id);
    if (!slot || !IsTabType(slot->def->type) || n < 0) return false;
    const int old = static_cast<int>(slot->values.size());
    // Entries about to be cut off release their references first, while their indexes are still
    // valid. Going from 3 entries to 1 clears entries 2 and 1; growing clears none.
    if (BlockHoldsRef(*slot->def))
        for (int i = old - 1; i >= n; --i) ReplaceReference(RefIndexOf(*slot, i), nullptr);
    slot->values.resize(static_cast<size_t>(n));
    Changed(*slot);
    return true;
}

bool IParamBlock2::Append(ParamID id, ReferenceTarget* v) {
    const int n = Count(id);
    // For an unknown id or a non-table, SetCount fails and nothing is set. On success dependents
    // hear of two changes: the new size, then the value.
    return SetCount(id, n + 1) && SetValue(id, 0, v, n);
}

void IParamBlock2::ResetAll() {
    for (Slot& slot : entries) {
        // Held materials and maps are left as they are. Unlike Reset, this sends no notification.
        if (IsRefType(slot.def->type)) continue;
        slot.keys.clear();
        PB2Value start = desc->StartValue(*slot.def);
        slot.values.assign(1, start);
        if (BaseType(slot.def->type) == TYPE_FILENAME) slot.asset = {start.s, slot.def->assetType};
    }
}

void IParamBlock2::Reset(ParamID id, int tabIndex, bool, bool) {
    Slot* slot = FindSlot(id);
    if (!slot) return;
    const int n = static_cast<int>(slot->values.size());
    // A negative index covers all entries. An empty table gives first = 0 and n = 0, so it returns
    // without notifying.
    const int first = tabIndex < 0 ? 0 : tabIndex, last = tabIndex < 0 ? n - 1 : tabIndex;
    if (first >= n) return;
    slot->keys.clear();
    for (int i = first; i <= last; ++i) {
        if (BlockHoldsRef(*slot->def)) ReplaceReference(RefIndexOf(*slot, i), nullptr);
        // Takes the declared default directly, not StartValue, so a value remembered from the UI
        // plays no part.
        PB2Value value = slot->def->def;
        value.r = nullptr;
        slot->values[i] = value;
    }
    if (BaseType(slot->def->type) == TYPE_FILENAME) slot->asset = {slot->values[0].s, slot->def->assetType};
    Changed(*slot);
}

// If a single map is followed by a table of three, table entry 2 has index 1 + 2 = 3 and the next
// held reference has 4. Resizing a table thus shifts the indexes of all later slots.
int IParamBlock2::RefIndexOf(const Slot& target, int tabIndex) const {
    int index = 0;
    for (const Slot& slot : entries) {
        if (!BlockHoldsRef(*slot.def)) continue;
        if (&slot == &target) return index + tabIndex;
        index += static_cast<int>(slot.values.size());
    }
    return -1;
}

int IParamBlock2::NumRefs() {
    int n = 0;
    for (const Slot& slot : entries)
        if (BlockHoldsRef(*slot.def)) n += static_cast<int>(slot.values.size());
    return n;
}

RefTargetHandle IParamBlock2::GetReference(int i) {
    for (Slot& slot : entries) {
        if (!BlockHoldsRef(*slot.def)) continue;
        // Undoes RefIndexOf: in that example, index 3 passes the single map, becomes 2 and lands
        // on table entry 2.
        if (i < static_cast<int>(slot.values.size())) return slot.values[i].r;
        i -= static_cast<int>(slot.values.size());
    }
    return nullptr;
}

void IParamBlock2::SetReference(int i, RefTargetHandle target) {
    for (Slot& slot : entries) {
        if (!BlockHoldsRef(*slot.def)) continue;
        if (i < static_cast<int>(slot.values.size())) {
            slot.values[i].r = target;
            return;
        }
        i -= static_cast<int>(slot.values.size());
    }
}

RefResult IParamBlock2::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                         bool) {
    // A held texture map changed: tell the owner which parameter holds it.
    for (const Slot& slot : entries)
        if (BlockHoldsRef(*slot.def))
            for (const PB2Value& v : slot.values)
                if (v.r == hTarget) lastNotifyId = slot.def->id;
    return REF_SUCCEED;
}

ReferenceTarget* IParamBlock2::Clone(RemapDir& remap) {
    // The clone has no owner until SetOwner is called, so parameters with P_OWNERS_REF read null
    // until then.
    auto* clone = new IParamBlock2(desc, nullptr);
    for (size_t s = 0; s < entries.size(); ++s) {
        Slot& to = clone->entries[s];
        const Slot& from = entries[s];
        to.keys = from.keys;
        to.asset = from.asset;
        to.values.assign(from.values.size(), PB2Value{});
        for (size_t i = 0; i < from.values.size(); ++i) {
            to.values[i] = from.values[i];
            // The copied pointer is cleared because the clone has not yet registered a reference
            // to it.
            to.values[i].r = nullptr;
        }
    }
    // References come second, when all slots of the clone have their final sizes and its reference
    // indexes match those of this block.
    for (size_t s = 0; s < entries.size(); ++s) {
        if (!BlockHoldsRef(*entries[s].def)) continue;
        for (size_t i = 0; i < entries[s].values.size(); ++i)
            clone->ReplaceReference(clone->RefIndexOf(clone->entries[s], static_cast<int>(i)),
                                    remap.CloneRef(entries[s].values[i].r));
    }
    return clone;
}

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) {
    return new IParamBlock2(desc, owner);
}
