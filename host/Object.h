#pragma once
// Objects of the geometry pipeline: what a node's object reference points at.
#include "host/Box3.h"
#include "host/Matrix3.h"
#include "host/Mesh.h"
#include "host/Reference.h"

class CreateMouseCallBack;
class INode;
class IParamBlock2;
class ViewExp;

struct IPoint2;
namespace MaxSDK::Graphics {
class UpdateDisplayContext;
class UpdateNodeContext;
class IRenderItemContainer;
}  // namespace MaxSDK::Graphics

// Render view information handed to GetRenderMesh.
class View {
public:
    virtual ~View() = default;
};

class Object : public ReferenceTarget {
public:
    // ---- viewport display and picking (the legacy graphics-window path: our hosts keep no
    // retained-mode render items, so PrepareDisplay and UpdatePerNodeItems decline)
    // 1: the object draws through Display.
    virtual unsigned long GetObjectDisplayRequirement() const { return 0; }
    virtual bool PrepareDisplay(const MaxSDK::Graphics::UpdateDisplayContext& displayContext) { return false; }
    virtual bool UpdatePerNodeItems(const MaxSDK::Graphics::UpdateDisplayContext& displayContext,
                                    MaxSDK::Graphics::UpdateNodeContext& nodeContext,
                                    MaxSDK::Graphics::IRenderItemContainer& targetRenderItemContainer) {
        return false;
    }
    // Draws into vpt's graphics window; returns 0 when nothing was drawn.
    virtual int Display(TimeValue t, INode* inode, ViewExp* vpt, int flags) { return 0; }
    // Nonzero when the object lies in the region of type around p (window pixels).
    virtual int HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, IPoint2* p, ViewExp* vpt) {
        return 0;
    }

    // The interval over which the object's current result stays valid at t.
    virtual Interval ObjectValidity(TimeValue t) { return FOREVER; }
    virtual void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) { box.Init(); }
    virtual void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box);
    virtual IParamBlock2* GetParamBlockByID(short id) { return nullptr; }
    virtual int RenderBegin(TimeValue t, unsigned long flags = 0) { return 0; }
    virtual int RenderEnd(TimeValue t) { return 0; }
    virtual bool IsModifier() { return false; }
    // The mouse procedure that places a new object; none means the object cannot be created interactively.
    virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
};

class GeomObject : public Object {
public:
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    // The mesh to render at t; needDelete tells the caller whether it owns the result.
    virtual Mesh* GetRenderMesh(TimeValue t, INode* inode, View& view, bool& needDelete) {
        needDelete = false;
        return nullptr;
    }
};

// A modifier in a derived object's stack.
class Modifier : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
};

// The host's modifier stack: a base object below a list of modifiers (top first).
class IDerivedObject : public Object {
public:
    explicit IDerivedObject(Object* base = nullptr);
    ~IDerivedObject() override;

    SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }
    Class_ID ClassID() override { return DERIVOB_CLASS_ID; }

    Object* GetObjRef() { return base; }
    int NumModifiers() const { return static_cast<int>(modifiers.size()); }
    Modifier* GetModifier(int i) { return modifiers[i]; }
    // Adds mod at the top of the stack.
    void AddModifier(Modifier* mod);

    int NumRefs() override { return 1 + NumModifiers(); }
    RefTargetHandle GetReference(int i) override;

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    Object* base = nullptr;
    std::vector<Modifier*> modifiers;
};

// Visits the geometry pipeline from the top of the stack down to the base object.
class GeomPipelineEnumProc {
public:
    enum PipeEnumResult { PIPE_ENUM_CONTINUE, PIPE_ENUM_STOP };
    virtual ~GeomPipelineEnumProc() = default;
    // object: the derived object or base object; derObj: the stack holding it (none for the base);
    // index: the modifier index in derObj.
    virtual PipeEnumResult proc(ReferenceTarget* object, IDerivedObject* derObj, int index) = 0;
};

// Runs proc over the pipeline of object; returns PIPE_ENUM_STOP when proc stopped it.
GeomPipelineEnumProc::PipeEnumResult EnumGeomPipeline(GeomPipelineEnumProc* proc, ReferenceTarget* object);
