#pragma once
// A procedural geometry object: the host keeps its output mesh and validity, the subclass
// builds the mesh in BuildMesh when the validity does not cover the time asked for.
#include "host/Object.h"
#include "host/ParamBlock2.h"

class SimpleObjectBase : public GeomObject {
public:
    Mesh mesh;
    Interval ivalid = NEVER;
    bool suspendSnap = false;

    virtual void BuildMesh(TimeValue t) = 0;
    // Builds when ivalid does not contain t.
    void UpdateMesh(TimeValue t) {
        if (!ivalid.InInterval(t)) BuildMesh(t);
    }
    Interval ObjectValidity(TimeValue t) override {
        UpdateMesh(t);
        return ivalid;
    }
    Mesh* GetRenderMesh(TimeValue t, INode* inode, View& view, bool& needDelete) override {
        UpdateMesh(t);
        needDelete = false;
        return &mesh;
    }
    void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override {
        UpdateMesh(t);
        box = mesh.getBoundingBox();
    }
    virtual bool HasUVW() { return mesh.getNumTVerts() > 0; }
    virtual bool HasUVW(int mapChannel) { return mapChannel == 1 && HasUVW(); }
    virtual void SetGenUVW(bool sw) {}
    virtual void InvalidateUI() {}
};

class SimpleObject2 : public SimpleObjectBase {
public:
    IParamBlock2* pblock2 = nullptr;
};
