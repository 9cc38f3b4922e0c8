#pragma once
// The elements of the viewport icon, each drawn into a graphics window in the object's space.
// Monogram and pictogram coordinates are in units u of the icon size; pictograms are lifted by
// -yOff units when there is no monogram above them.
#include "host/GraphicsWindow.h"
#include "values/SequencePosition.h"

namespace korvane {

// How the node shows: what the icon's lines and texts take their colours from.
struct IconNodeState {
    bool selected = false;
    bool frozenOrDependent = false;
    Point3 wireColor;
};

// What the status text says.
struct IconStatus {
    int32_t fileCount = 0;
    bool enabled = true;
    int32_t shownIndex = kNoFile;  // indexB from a fraction of 0.5, else indexA
    bool beforeRange = false, afterRange = false;
    bool meshHasFaces = false;
    bool fileExists = true;
};

// Unit of the monogram and pictograms.
constexpr float kIconUnitDivisor = 20.0f;
// The pictograms' drop when no monogram is drawn.
constexpr float kPictogramDrop = 10.9f;

// Selected: the selection colour; else the wire colour unless frozen or dependent (then unchanged).
void SetLineColorForNode(GraphicsWindow& gw, const IconNodeState& node);
void DrawMonogram(GraphicsWindow& gw, float u);
void DrawLoopSymbol(GraphicsWindow& gw, float u, float yOff);
void DrawPingPongSymbol(GraphicsWindow& gw, float u, float yOff);
void DrawHoldSymbol(GraphicsWindow& gw, float u, float yOff);
void DrawBlankSymbol(GraphicsWindow& gw, float u, float yOff, bool beforeRange, bool afterRange,
                     const IconNodeState& node);
// The file's axes after quarterTurns quarter turns about X, each arrow scale long.
void DrawTripod(GraphicsWindow& gw, float scale, int32_t quarterTurns, const IconNodeState& node);
void DrawAxisArrow(GraphicsWindow& gw, const Point3& v);
// The status line below the pivot; size is the text's offset, in world units.
void DrawStatusText(GraphicsWindow& gw, float size, const IconStatus& status);

}  // namespace korvane
