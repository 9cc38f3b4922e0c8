// How the object reacts when one of its parameters changes.
#include "host/Interface.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"

// Handles change messages from two kinds of target, the object's own materials and its parameter
// block; other messages and targets get REF_SUCCEED with nothing done. For the block, the
// parameter that changed selects both the work done here and the result handed back.
RefResult Korvane::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, bool) {
    if (message != REFMSG_CHANGE) return REF_SUCCEED;
    // The materials come first because they are not the parameter block and would otherwise get
    // the REF_SUCCEED of the next line. Holds is false for a null target, so null goes on to that
    // line.
    if (materials.Holds(hTarget)) return REF_FAIL;
    if (!hTarget || hTarget != pblock2) return REF_SUCCEED;

    Interface* core = GetCOREInterface();
    // The message does not name the parameter, so the block is asked which one it last notified
    // about.
    switch (pblock2->LastNotifyParamID()) {
        case kParamImporters:
            return REF_FAIL;
        case kParamEnabled:
            // NEVER is the empty interval, so no time counts as covered by the old mesh when
            // UpdateMesh runs.
            ivalid = NEVER;
            UpdateMesh(core->GetTime());
            return REF_SUCCEED;
        case kParamShowTooltips:
            rollups.RefreshTooltips();
            return REF_FAIL;
        case kParamFilename:
            Update(ListSource::Filename);
            core->RedrawViews(core->GetTime(), REDRAW_NORMAL);
            return REF_SUCCEED;
        case kParamSingleFile:
            sequence.singleFile = ParamInt(kParamSingleFile) != 0;
            rollups.RefreshAll(core->GetTime());
            return REF_SUCCEED;
        case kParamUseSequenceMaterial:
            if (ParamInt(kParamUseSequenceMaterial)) {
                materials.Reapply();
                core->RedrawViews(core->GetTime(), REDRAW_NORMAL);
            } else {
                materials.ShowUserMaterial();
            }
            watch.ApplyMonitorMaterial(MaterialsMonitored(), currentMaterials);
            return REF_SUCCEED;
        case kParamShowVertexColors: {
            // Vertex colour display is a setting of the node, not of the object, so without a node
            // there is nothing to switch.
            INode* found = FindNode();
            if (!found) return REF_FAIL;
            const bool on = ParamInt(kParamShowVertexColors) != 0;
            found->SetCVertMode(on);
            found->SetShadeCVerts(on);
            return REF_FAIL;
        }
        case kParamMonitorFile:
            watch.ApplyMonitorFile();
            return REF_SUCCEED;
        case kParamMonitorMaterial:
            watch.ApplyMonitorMaterial(MaterialsMonitored(), currentMaterials);
            return REF_SUCCEED;
        case kParamUseCache:
            return REF_FAIL;
        case kParamFreeMem:
            rollups.RefreshMemoryDisplay();
            return REF_DONTCARE;
        case kParamPlaybackType:
            rollups.ShowPlaybackType(ParamInt(kParamPlaybackType));
            return PlaybackChanged();
        // These parameters matter only through the position they produce, so they share the test
        // in PlaybackChanged.
        case kParamPlaybackStart:
        case kParamPlaybackEnd:
        case kParamPlaybackRate:
        case kParamPlaybackFrame:
        case kParamPlaybackSnapFrames:
            return PlaybackChanged();
        case kParamSeqMaterial:
        case kParamSeqMultiMaterial:
        case kParamTexmaps:
            return REF_FAIL;
        case kParamShowIcon:
        case kParamIconSize:
        case kParamIconShowText:
        case kParamIconShowTripod:
        case kParamIconShowORT:
        case kParamIconShowSeqNum:
            core->ForceCompleteRedraw();
            return REF_DONTCARE;
        default:
            return REF_SUCCEED;
    }
}

// Maps the current time again and compares the outcome with the last index and fraction. With 4
// and 0.25 as the last values, 4 and 0.25 again gives REF_DONTCARE, while 4 and 0.5, or index 5,
// gives REF_SUCCEED.
RefResult Korvane::PlaybackChanged() {
    const int index = UpdatePosition(GetCOREInterface()->GetTime());
    if (index != position.lastIndex) return REF_SUCCEED;
    if (position.lastFraction == position.mapped.fraction) return REF_DONTCARE;
    return REF_SUCCEED;
}
