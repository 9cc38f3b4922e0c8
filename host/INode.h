#pragma once
// Scene nodes: a name, a handle, a place in the hierarchy, a transform, display flags, a material
// and an object reference.
#include <string>
#include <vector>

#include "host/Color.h"
#include "host/Matrix3.h"
#include "host/Mtl.h"
#include "host/Object.h"

using ULONG = uint32_t;

class Scene;

class INode : public ReferenceTarget {
public:
    INode();
    ~INode() override;

    SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(1, 0); }

    ULONG GetHandle() const { return handle; }
    const std::wstring& GetName() const { return name; }
    void SetName(std::wstring n);

    INode* GetParentNode() const { return parent; }
    int NumberOfChildren() const { return static_cast<int>(children.size()); }
    // Unchecked: i must lie between 0 and NumberOfChildren() - 1.
    INode* GetChildNode(int i) const { return children[i]; }
    void AttachChild(INode* child);
    void Detach();

    // The object reference (reference 0) and the material (reference 1).
    Object* GetObjectRef() const { return object; }
    // Goes through the reference system instead of writing the field, which SetReference does.
    void SetObjectRef(Object* obj) { ReplaceReference(0, obj); }
    Mtl* GetMtl() const { return material; }
    void SetMtl(Mtl* mtl) { ReplaceReference(1, mtl); }

    // Node transform and the object-offset transform below it.
    Matrix3 GetNodeTM(TimeValue t) const { return nodeTM; }
    // The time is ignored: the node has one transform for all times.
    void SetNodeTM(TimeValue t, const Matrix3& tm) { nodeTM = tm; }
    // Points are row vectors, so the offset applies first. With an offset of (1,0,0) and a node
    // scale of 2, the object's origin lands at (2,0,0).
    Matrix3 GetObjectTM(TimeValue t) const { return objectOffset * nodeTM; }
    void SetObjOffset(const Matrix3& tm) { objectOffset = tm; }
    const Matrix3& GetObjOffset() const { return objectOffset; }

    uint32_t GetWireColor() const { return wireColor; }
    void SetWireColor(uint32_t rgb) { wireColor = rgb; }
    bool IsHidden() const { return hidden; }
    void Hide(bool on) { hidden = on; }
    bool IsFrozen() const { return frozen; }
    void Freeze(bool on) { frozen = on; }
    bool Selected() const { return selected; }
    void SetSelected(bool on) { selected = on; }

    // The name of the node's layer: "0", the default layer, unless the node is put on another.
    const std::wstring& GetLayerName() const { return layer; }
    void SetLayerName(std::wstring n) { layer = std::move(n); }

    // The node's user-defined properties: free text, by convention "key = value" lines.
    const std::wstring& GetUserPropBuffer() const { return userProps; }
    void SetUserPropBuffer(std::wstring text) { userProps = std::move(text); }

    // Vertex-colour display of the node.
    bool GetCVertMode() const { return cvertMode; }
    void SetCVertMode(bool on) { cvertMode = on; }
    bool GetShadeCVerts() const { return shadeCVerts; }
    void SetShadeCVerts(bool on) { shadeCVerts = on; }

    // Must agree with the indices that GetReference and SetReference handle.
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, bool propagate) override;

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    friend class Scene;
    Scene* scene = nullptr;  // the scene that indexes the node, none for the root
    bool changePending = false;
    ULONG handle = 0;
    std::wstring name;
    std::wstring userProps;
    std::wstring layer = L"0";
    // Neither the parent nor the children are owned; destroying a node only unlinks them.
    INode* parent = nullptr;
    std::vector<INode*> children;
    // Typed pointers to references 0 and 1, null when unset.
    Object* object = nullptr;
    Mtl* material = nullptr;
    Matrix3 nodeTM;
    Matrix3 objectOffset;
    uint32_t wireColor = 0x00E4A060;
    bool hidden = false, frozen = false, selected = false;
    bool cvertMode = false, shadeCVerts = false;
};
