// What the host asks of the object in its viewports: bounding boxes, display, hit tests, and the
// mouse procedure that places a new object with one click.
#include <functional>

#include "host/Interface.h"
#include "host/MeshDisplay.h"
#include "host/ObjectCreation.h"
#include "host/ViewExp.h"
#include "icon/IconElements.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"

using korvane::kIconUnitDivisor;
using korvane::kPictogramDrop;

namespace {

// A null pointer counts as a dead viewport, so callers need only this one test before they touch
// vpt.
bool IsLive(ViewExp* vpt) {
    return vpt && vpt->IsAlive();
}

// Pick tolerance around the cursor, in pixels.
constexpr int kPickEpsilon = 4;

// One instance for the class: the object being created is set by GetCreateMouseCallBack.
class KorvaneCreateCallBack : public CreateMouseCallBack {
public:
    // One click finishes the creation: at point 0 the snapped position becomes the translation of
    // mat, created runs, and CREATE_STOP ends the procedure. Any other message except an abort
    // keeps it waiting. With no object set, or with no importers to read a file, creation is
    // refused before anything is placed.
    int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override {
        if (!IsLive(vpt)) return CREATE_STOP;
        if (!object || object->Importers().empty()) return CREATE_ABORT;
        if (msg == MOUSE_POINT || msg == MOUSE_MOVE) {
            if (point != 0) return CREATE_CONTINUE;
            // Set before SnapPoint is called, so that the object being placed does not offer
            // itself as a snap target.
            object->suspendSnap = true;
            firstMouse = m;
            IPoint2 snappedScreen;
            firstPoint = vpt->SnapPoint(m, snappedScreen, nullptr, SNAP_IN_PLANE);
            mat.SetTrans(firstPoint);
            created();
            return CREATE_STOP;
        }
        return msg == MOUSE_ABORT ? CREATE_ABORT : CREATE_CONTINUE;
    }

    IPoint2 firstMouse;
    Korvane* object = nullptr;
    std::function<void()> created;  // after the creation click
    Point3 firstPoint;
};

// Static because the host goes on using the pointer after GetCreateMouseCallBack has returned.
// Each call there points the same instance at another object.
KorvaneCreateCallBack& CreateCallBack() {
    static KorvaneCreateCallBack callBack;
    return callBack;
}

}  // namespace

// Also remembers the node's handle whenever a node is passed, even if the viewport turns out to be
// dead. The sizes and conditions here mirror those in DrawIcon; a change to what is drawn there
// needs the same change here, or the icon reaches outside its box.
void Korvane::GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) {
    if (inode) nodeHandle = inode->GetHandle();
    if (!IsLive(vpt) || !pblock2) {
        box.Init();
        return;
    }
    // Starts as a point at the origin, not as an empty box, so the pivot marker drawn there is
    // covered even when there is neither mesh nor icon.
    box = Box3(Point3(), Point3());
    if (pblock2->GetInt(kParamShowIcon, t)) {
        if (pblock2->GetInt(kParamIconShowTripod, t)) {
            // A unit scale of 0 would divide by zero, so 0.001 stands in for it. With size 10 and
            // unit scale 0.5, r is 20, the same length DrawIcon passes to DrawTripod.
            const float unitScale = fileAxis.unitScale != 0.0f ? fileAxis.unitScale : 0.001f;
            const float r = pblock2->GetFloat(kParamIconSize, t) / unitScale;
            box = Box3(Point3(), Point3(r, r, r));
        } else {
            // The flat icon's size is read at time 0, as in DrawIcon, while the tripod's is read
            // at t.
            const float u = pblock2->GetFloat(kParamIconSize, 0) / kIconUnitDivisor;
            const bool text = ParamInt(kParamIconShowText) != 0 && mesh.getNumFaces() == 0;
            if (text) {
                box += Point3(u, 0.9f * u, 0);
                box += Point3(16.7f * u, 10.0f * u, 0);
            }
            if (pblock2->GetInt(kParamIconShowORT, t) && sequence.Count() >= 2 &&
                !ParamInt(kParamSingleFile)) {
                // Without the monogram the symbol moves down by kPictogramDrop, and the box
                // follows. With the monogram and u = 2, types 0 and 1 extend the box to (24.38,
                // 37.14), while the wider types 2 and 3 reach 30.9 in x.
                const float d = text ? 0.0f : kPictogramDrop;
                const int type = ParamInt(kParamOutOfRangeType);
                if (type == 0 || type == 1) box += Point3(12.19f * u, (18.57f - d) * u, 0);
                if (type == 2 || type == 3) box += Point3(15.45f * u, (18.57f - d) * u, 0);
            }
        }
    }
    if (mesh.getNumVerts() > 0) box += mesh.getBoundingBox();
}

// The box stays empty when the viewport is dead or there is no node. Otherwise the local box is
// carried through the object's transform at t.
void Korvane::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) {
    box.Init();
    if (!IsLive(vpt) || !inode) return;
    const Matrix3 tm = inode->GetObjectTM(t);
    Box3 local;
    GetLocalBoundBox(t, inode, vpt, local);
    box += tm.GetTrans();
    box += TransformBox(local, tm);
}

// Our hosts' meshes have no retained-mode display interface: only the legacy path shows them.
bool Korvane::PrepareDisplay(const MaxSDK::Graphics::UpdateDisplayContext&) {
    return false;
}

bool Korvane::UpdatePerNodeItems(const MaxSDK::Graphics::UpdateDisplayContext&,
                                 MaxSDK::Graphics::UpdateNodeContext&,
                                 MaxSDK::Graphics::IRenderItemContainer&) {
    return false;
}

// Draws the mesh first and the icon after it. HitTest calls this again in pick mode, so whatever
// is drawn here can also be picked.
int Korvane::Display(TimeValue t, INode* inode, ViewExp* vpt, int) {
    if (!IsLive(vpt) || !inode || !vpt->getGW()) return 0;
    GraphicsWindow* gw = vpt->getGW();
    gw->setTransform(inode->GetObjectTM(t));
    RenderMesh(mesh, gw, inode->GetMtl(), COMP_ALL, 1);
    DrawIcon(t, inode, vpt);
    return 1;
}

// Tests in two stages: the mesh's faces first, returning at once on a hit, then everything Display
// draws, which is how the icon and the pivot marker become selectable.
int Korvane::HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, IPoint2* p,
                     ViewExp* vpt) {
    if (!IsLive(vpt) || !inode || !vpt->getGW()) return 0;
    GraphicsWindow* gw = vpt->getGW();
    gw->setTransform(inode->GetObjectTM(t));
    HitRegion hitRegion;
    MakeHitRegion(hitRegion, type, crossing != 0, kPickEpsilon, p);
    if (mesh.getNumVerts() > 0 &&
        SelectMesh(mesh, gw, &hitRegion, (flags & HIT_ABORTONHIT) != 0, 1) > 0)
        return 1;

    const DWORD limits = gw->getRndLimits();
    // In pick mode, drawing records hits against the region instead of painting, so lighting is
    // switched off as useless work.
    gw->setRndLimits((limits | GW_PICK) & ~GW_ILLUM);
    gw->setHitRegion(&hitRegion);
    gw->clearHitCode();
    Display(t, inode, vpt, 0);
    gw->setRndLimits(limits);
    // The region is a local variable, so the window must let go of it before this method returns.
    // The limits are put back as well, or later drawing would still be picking.
    gw->setHitRegion(nullptr);
    return static_cast<int>(gw->getHitCode());
}

CreateMouseCallBack* Korvane::GetCreateMouseCallBack() {
    KorvaneCreateCallBack& callBack = CreateCallBack();
    callBack.object = this;
    // The node and the time are looked up when the click happens, not when the callback is handed
    // out.
    callBack.created = [this] { rollups.RefreshAfterCreation(FindNode() != nullptr, GetCOREInterface()->GetTime()); };
    return &callBack;
}
