#pragma once
// References and dependents: a maker holds references to targets; a target notifies its
// dependents when it changes. Everything runs on the host's main thread.
#include <functional>
#include <map>
#include <vector>

#include "host/Animatable.h"
#include "host/SaveLoad.h"
#include "host/Time.h"

class ReferenceTarget;
class RemapDir;
class AssetEnumCallback;

enum RefResult : int { REF_FAIL = 0, REF_SUCCEED = 1, REF_DONTCARE = 2, REF_STOP = 3, REF_INVALID = 4 };

using RefMessage = unsigned int;
constexpr RefMessage REFMSG_CHANGE = 0xF0;
constexpr RefMessage REFMSG_TARGET_DELETED = 0xF1;
constexpr RefMessage REFMSG_SUBANIM_STRUCTURE_CHANGED = 0xF2;

using PartID = DWORD;
constexpr PartID PART_GEOM = 1 << 1;
constexpr PartID PART_TOPO = 1 << 0;
constexpr PartID PART_TEXMAP = 1 << 2;
constexpr PartID PART_MTL = 1 << 3;
constexpr PartID PART_DISPLAY = 1 << 7;
constexpr PartID PART_ALL = 0xFFFFFFFF;

using RefTargetHandle = ReferenceTarget*;

class ReferenceMaker : public Animatable {
public:
    ~ReferenceMaker() override;

    virtual int NumRefs() { return 0; }
    virtual RefTargetHandle GetReference(int i) { return nullptr; }

    // Makes reference i point at target, keeping both sides' bookkeeping.
    RefResult ReplaceReference(int i, RefTargetHandle target);
    // Drops every reference (the destructor of a concrete maker calls this).
    void DeleteAllRefs();
    void DeleteReference(int i) { ReplaceReference(i, nullptr); }

    // A target of this maker changed.
    virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                       PartID& partID, RefMessage message, bool propagate) {
        return REF_SUCCEED;
    }

    // Unique makers (references from the scene's point of view) are dependents too.
    virtual bool IsRefTarget() { return false; }

    // Scene files: the maker's own chunks; its references and parameter blocks are the host's.
    virtual IOResult Save(ISave* isave) { return IO_OK; }
    virtual IOResult Load(ILoad* iload) { return IO_OK; }
    // Reports the files the maker depends on; by default those of its references.
    virtual void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags);

protected:
    friend class ReferenceTarget;
    // Stores the pointer only; called by ReplaceReference.
    virtual void SetReference(int i, RefTargetHandle target) {}
};

// Enumerates the dependents of a target; return DEP_ENUM_HALT to stop.
class DependentEnumProc {
public:
    static constexpr int DEP_ENUM_CONTINUE = 0;
    static constexpr int DEP_ENUM_HALT = 1;
    static constexpr int DEP_ENUM_SKIP = 2;
    virtual ~DependentEnumProc() = default;
    virtual int proc(ReferenceMaker* maker) = 0;
};

class ReferenceTarget : public ReferenceMaker {
public:
    ~ReferenceTarget() override;
    bool IsRefTarget() override { return true; }

    // Tells every dependent that this target changed.
    RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                               bool propagate = true);
    // Runs proc over the dependents, depth first; returns true when it halted.
    bool DoEnumDependents(DependentEnumProc* proc);
    const std::vector<ReferenceMaker*>& Dependents() const { return dependents; }

    virtual ReferenceTarget* Clone(RemapDir& remap) { return nullptr; }
    // Copies what every clone shares (the host's part of cloning).
    void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {}

private:
    friend class ReferenceMaker;
    bool EnumDependents(DependentEnumProc* proc, int depth);
    std::vector<ReferenceMaker*> dependents;
};

// Maps originals to their clones while a group of objects is cloned.
class RemapDir {
public:
    ReferenceTarget* CloneRef(ReferenceTarget* target);

private:
    std::map<ReferenceTarget*, ReferenceTarget*> clones;
};
