// The object's viewport icon, drawn after its mesh in every viewport and, in pick mode, picked.
#include "host/ColorManager.h"
#include "host/ViewExp.h"
#include "icon/IconElements.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"

using korvane::DrawBlankSymbol;
using korvane::DrawHoldSymbol;
using korvane::DrawLoopSymbol;
using korvane::DrawMonogram;
using korvane::DrawPingPongSymbol;
using korvane::DrawStatusText;
using korvane::DrawTripod;
using korvane::IconNodeState;
using korvane::IconStatus;
using korvane::kIconUnitDivisor;
using korvane::kPictogramDrop;
using korvane::SetLineColorForNode;

namespace {

constexpr Point3 kGreen(0, 1, 0);

// Draws at the local origin, so the caller must have set the node's transform. It leaves the line
// colour green.
void DrawPivotMarker(GraphicsWindow& gw) {
    const Point3 origin;
    gw.setColor(LINE_COLOR, kGreen);
    gw.marker(&origin, X_MRKR);
}

}  // namespace

// With the icon switched off, an object without faces still gets its pivot marker, so there is
// something left to see and to pick. The render limits are restored on each path that draws.
void Korvane::DrawIcon(TimeValue t, INode* inode, ViewExp* vpt) {
    if (!inode || !vpt || !pblock2) return;
    GraphicsWindow* gw = vpt->getGW();
    if (!gw) return;
    const Matrix3 tm = inode->GetObjectTM(t);
    const bool hasFaces = mesh.getNumFaces() > 0;

    if (!pblock2->GetInt(kParamShowIcon, t)) {
        if (!hasFaces) {
            const DWORD limits = gw->getRndLimits();
            gw->setTransform(tm);
            DrawPivotMarker(*gw);
            gw->setRndLimits(limits);
        }
        return;
    }

    IconNodeState node;
    node.selected = inode->Selected();
    node.frozenOrDependent = inode->IsFrozen();
    const Color wire = Color::FromRGB(inode->GetWireColor());
    node.wireColor = Point3(wire.r, wire.g, wire.b);
    const float size = pblock2->GetFloat(kParamIconSize, t);
    const bool showTripod = pblock2->GetInt(kParamIconShowTripod, t) != 0;
    const bool showPictogram = pblock2->GetInt(kParamIconShowORT, t) != 0;
    const bool showSeqNum = pblock2->GetInt(kParamIconShowSeqNum, t) != 0;

    const DWORD limits = gw->getRndLimits();
    gw->setTransform(tm);

    // A size of zero or less gives no tripod, and the pivot marker takes its place. The tripod's
    // turns are those of the file at indexA plus the file axis's own.
    if (showTripod && size > 0.0f) {
        const float unitScale = fileAxis.unitScale != 0.0f ? fileAxis.unitScale : 0.001f;
        DrawTripod(*gw, size / unitScale, sequence.QuarterTurnsAt(position.mapped.indexA) + fileAxis.quarterTurns,
                   node);
    } else {
        DrawPivotMarker(*gw);
    }

    // A frozen node that is not selected gets no text colour here.
    if (node.selected)
        gw->setColor(TEXT_COLOR, GetUIColor(COLOR_SELECTION));
    else if (!node.frozenOrDependent)
        gw->setColor(TEXT_COLOR, node.wireColor);
    // Must come after the pivot marker, which changed the line colour to green; the symbols below
    // would otherwise inherit it.
    SetLineColorForNode(*gw, node);

    // Every measure of the flat icon is a multiple of u, so the monogram and the symbols scale
    // together with the icon size at time 0.
    const float u = pblock2->GetFloat(kParamIconSize, 0) / kIconUnitDivisor;
    const bool monogram = ParamInt(kParamIconShowText) != 0 && !hasFaces;
    if (monogram) DrawMonogram(*gw, u);

    // The symbol shows the out-of-range behaviour, so it is left out for fewer than two files and
    // in single-file mode.
    if (sequence.Count() >= 2 && showPictogram && !ParamInt(kParamSingleFile)) {
        const float yOff = monogram ? 0.0f : kPictogramDrop;
        switch (ParamInt(kParamOutOfRangeType)) {
            case 0:
                DrawLoopSymbol(*gw, u, yOff);
                break;
            case 1:
                DrawPingPongSymbol(*gw, u, yOff);
                break;
            case 2:
                DrawHoldSymbol(*gw, u, yOff);
                break;
            case 3:
                DrawBlankSymbol(*gw, u, yOff, position.mapped.beforeRange, position.mapped.afterRange, node);
                break;
            default:
                break;
        }
    }

    const bool enabled = ParamInt(kParamEnabled) != 0;
    // A disabled object gets its status text even when the sequence number is switched off.
    if (showSeqNum || !enabled) {
        // Replaces the text colour chosen above: the status text uses the selection colour on
        // unselected nodes too, unless they are frozen.
        if (!node.frozenOrDependent) gw->setColor(TEXT_COLOR, GetUIColor(COLOR_SELECTION));
        IconStatus status;
        status.fileCount = sequence.Count();
        status.enabled = enabled;
        status.shownIndex = NearerIndex();
        status.beforeRange = position.mapped.beforeRange;
        status.afterRange = position.mapped.afterRange;
        status.meshHasFaces = hasFaces;
        status.fileExists = FileExists();
        // The text size is half a percent of the viewport's world width at the pivot, so it keeps
        // its proportion to the view at any zoom: a width of 400 gives 2.
        DrawStatusText(*gw, vpt->GetVPWorldWidth(tm.GetTrans()) * 0.005f, status);
    }
    gw->setRndLimits(limits);
}
