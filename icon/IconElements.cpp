/*
 * Draws the parts of the viewport icon as polylines, filled triangles and text. Symbol shapes are
 * tables of points in icon units, which one helper scales and shifts before they reach the
 * graphics window. Colour is state of the window: the monogram and the loop, ping-pong and hold
 * symbols use the line colour current when they are called, while the blank symbol, the tripod and
 * the status text also set colours themselves. The caller therefore sets the node's line colour
 * before the symbols and must not count on it after the parts that change it.
 */
#include "icon/IconElements.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/Color.h"
#include "host/ColorManager.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"

namespace korvane {

namespace {

constexpr Point3 kRed(1, 0, 0);
constexpr Point3 kDisabledText(0.85f, 0.65f, 0);

struct Pt {
    float x, y;
};

// Icon points in units of u, lifted by yOff. The counts are fixed: no allocation per frame.
template <std::size_t N>
std::array<Point3, N> Scaled(const Pt (&points)[N], float u, float yOff) {
    // The shift is taken off before scaling, so yOff is in icon units: with u = 2 and yOff = 10.9
    // the point (5.61, 12) becomes (11.22, 2.2).
    std::array<Point3, N> out;
    for (std::size_t i = 0; i < N; ++i)
        out[i] = Point3(points[i].x * u, (points[i].y - yOff) * u, 0.0f);
    return out;
}

// Draws an open line in the current line colour; N comes from the braced list at the call.
template <std::size_t N>
void Line(GraphicsWindow& gw, float u, float yOff, const Pt (&points)[N]) {
    const std::array<Point3, N> xyz = Scaled(points, u, yOff);
    gw.polyline(static_cast<int>(N), xyz.data(), nullptr, false, nullptr);
}

void FilledTriangle(GraphicsWindow& gw, float u, float yOff, Pt a, Pt b, Pt c) {
    const std::array<Point3, 3> xyz = Scaled({a, b, c}, u, yOff);
    // A triangle has to be sent between the start and end calls.
    gw.startTriangles();
    gw.triangle(xyz.data(), nullptr);
    gw.endTriangles();
}

// A closed three-point outline, filled as well.
void Arrow(GraphicsWindow& gw, float u, float yOff, Pt a, Pt b, Pt c) {
    const std::array<Point3, 3> xyz = Scaled({a, b, c}, u, yOff);
    gw.polyline(3, xyz.data(), nullptr, true, nullptr);
    FilledTriangle(gw, u, yOff, a, b, c);
}

// 17 points from x0 in steps of 0.21 at height y; every other edge shows, starting with the
// first when firstVisible.
void DottedLine(GraphicsWindow& gw, float u, float yOff, float x0, float y, bool firstVisible) {
    // 17 points make 16 edges and a length of 3.36 units, so a line from x0 = 2.25 ends at 5.61,
    // on the left bar of the blank symbol.
    constexpr int kPoints = 17;
    Point3 xyz[kPoints];
    int edgeVis[kPoints - 1];
    for (int i = 0; i < kPoints; ++i)
        xyz[i] = Point3((x0 + 0.21f * static_cast<float>(i)) * u, (y - yOff) * u, 0);
    // Entry i belongs to the edge from point i to i + 1. With firstVisible the even edges show and
    // the last one is a gap; without it the first is the gap and the last shows.
    for (int i = 0; i < kPoints - 1; ++i) edgeVis[i] = ((i % 2 == 0) == firstVisible) ? 1 : 0;
    gw.polyline(kPoints, xyz, nullptr, false, edgeVis);
}

}  // namespace

// Selection is tested first, so a selected node that is also frozen still gets the selection
// colour.
void SetLineColorForNode(GraphicsWindow& gw, const IconNodeState& node) {
    if (node.selected)
        gw.setColor(LINE_COLOR, GetUIColor(COLOR_SELECTION));
    else if (!node.frozenOrDependent)
        gw.setColor(LINE_COLOR, node.wireColor);
}

void DrawMonogram(GraphicsWindow& gw, float u) {
    // K and V side by side.
    const std::array k = Scaled({{1.11f, 1.1f},
                                 {2.9f, 1.1f},
                                 {2.9f, 4.3f},
                                 {4.0f, 5.4f},
                                 {6.6f, 1.1f},
                                 {8.6f, 1.1f},
                                 {8.6f, 1.5f},
                                 {5.3f, 6.6f},
                                 {8.4f, 10.0f},
                                 {6.2f, 10.0f},
                                 {2.9f, 6.5f},
                                 {2.9f, 10.0f},
                                 {1.11f, 10.0f}},
                                u, 0.0f);
    const std::array v = Scaled({{9.3f, 10.0f},
                                 {11.2f, 10.0f},
                                 {13.0f, 4.0f},
                                 {14.8f, 10.0f},
                                 {16.7f, 10.0f},
                                 {13.0f, 1.1f}},
                                u, 0.0f);
    // The closed flag draws the edge from the last point back to the first, so the tables do not
    // repeat their starting point.
    gw.polyline(static_cast<int>(k.size()), k.data(), nullptr, true, nullptr);
    gw.polyline(static_cast<int>(v.size()), v.data(), nullptr, true, nullptr);
}

// A circle of about 3.29 units around (8.9, 15.29), cut into three arcs by two arrowheads. Each
// head's tip ends one arc, and the next arc starts at the middle of the head's base: (11.62,
// 14.22) and (12.24, 13.79) give (11.93, 14.01).
void DrawLoopSymbol(GraphicsWindow& gw, float u, float yOff) {
    Line(gw, u, yOff,
         {{8.9f, 12},
          {10.18f, 12.29f},
          {11.22f, 12.96f},
          {11.22f, 12.96f},
          {11.62f, 14.22f},
          {12.24f, 13.79f},
          {11.22f, 12.96f}});
    // Fills the head outlined by the last points of the line above; the corners must be changed in
    // both places.
    FilledTriangle(gw, u, yOff, {11.22f, 12.96f}, {11.62f, 14.22f}, {12.24f, 13.79f});
    Line(gw, u, yOff,
         {{11.93f, 14.01f},
          {12.19f, 15.29f},
          {11.92f, 16.57f},
          {11.22f, 17.61f},
          {10.18f, 18.32f},
          {8.9f, 18.57f},
          {7.62f, 18.32f},
          {6.57f, 17.61f},
          {6.57f, 17.61f},
          {6.17f, 16.35f},
          {5.55f, 16.78f},
          {6.57f, 17.61f}});
    FilledTriangle(gw, u, yOff, {6.57f, 17.61f}, {6.17f, 16.35f}, {5.55f, 16.78f});
    Line(gw, u, yOff,
         {{5.87f, 16.57f},
          {5.61f, 15.29f},
          {5.87f, 14.01f},
          {6.57f, 12.96f},
          {7.62f, 12.26f},
          {8.9f, 12}});
}

// Two bars with heads pointing at each other between them. The level line is drawn in three pieces
// that leave out 6.61 to 7.87 and 9.93 to 11.19, where the heads sit.
void DrawPingPongSymbol(GraphicsWindow& gw, float u, float yOff) {
    Line(gw, u, yOff, {{5.61f, 18.57f}, {5.61f, 12}});
    Line(gw, u, yOff, {{12.19f, 18.57f}, {12.19f, 12}});
    Line(gw, u, yOff, {{5.61f, 15.29f}, {6.61f, 15.29f}});
    Line(gw, u, yOff, {{7.87f, 15.29f}, {9.93f, 15.29f}});
    Line(gw, u, yOff, {{11.19f, 15.29f}, {12.19f, 15.29f}});
    Arrow(gw, u, yOff, {6.61f, 15.67f}, {7.87f, 15.29f}, {6.61f, 14.92f});
    Arrow(gw, u, yOff, {11.19f, 15.67f}, {9.93f, 15.29f}, {11.19f, 14.92f});
}

// The line runs level up to the left bar, climbs from 14 to 16.58 between the bars and runs level
// again after the right one. Its gaps at 3.35 to 4.61 and 13.19 to 14.45 are taken by the two
// heads, both pointing right.
void DrawHoldSymbol(GraphicsWindow& gw, float u, float yOff) {
    Line(gw, u, yOff, {{5.61f, 18.57f}, {5.61f, 12}});
    Line(gw, u, yOff, {{12.19f, 18.57f}, {12.19f, 12}});
    Line(gw, u, yOff, {{2.35f, 14}, {3.35f, 14}});
    Line(gw, u, yOff, {{4.61f, 14}, {5.61f, 14}, {12.19f, 16.58f}, {13.19f, 16.58f}});
    Line(gw, u, yOff, {{14.45f, 16.58f}, {15.45f, 16.58f}});
    Arrow(gw, u, yOff, {3.35f, 14.38f}, {4.61f, 14}, {3.35f, 13.63f});
    Arrow(gw, u, yOff, {13.19f, 16.95f}, {14.45f, 16.58f}, {13.19f, 16.21f});
}

// Drawn in three steps because colour is window state: the part left of the range, the part right
// of it, then the ramp between. Each range flag turns its own side red. Without beforeRange the
// left side takes the line colour current on entry.
void DrawBlankSymbol(GraphicsWindow& gw, float u, float yOff, bool beforeRange, bool afterRange,
                     const IconNodeState& node) {
    if (beforeRange) gw.setColor(LINE_COLOR, kRed);
    Line(gw, u, yOff, {{5.61f, 18.57f}, {5.61f, 12}});
    DottedLine(gw, u, yOff, 2.25f, 14, true);

    // Sets the node's colour before the right side is considered, so that red there depends on
    // afterRange.
    SetLineColorForNode(gw, node);
    if (afterRange) gw.setColor(LINE_COLOR, kRed);
    Line(gw, u, yOff, {{12.19f, 18.57f}, {12.19f, 12}});
    DottedLine(gw, u, yOff, 12.19f, 16.58f, false);

    SetLineColorForNode(gw, node);
    const std::array<Point3, 4> ramp =
        Scaled({{5.61f, 14}, {8.318f, 15.06f}, {9.49f, 15.52f}, {12.19f, 16.58f}}, u, yOff);
    // One flag for each of the three edges. The hidden middle edge, from x = 8.318 to 9.49, is
    // where the arrowhead lies, with its tip at (9.49, 15.52).
    const int rampVis[3] = {1, 0, 1};
    gw.polyline(4, ramp.data(), nullptr, false, rampVis);
    Arrow(gw, u, yOff, {9.49f, 15.52f}, {8.46f, 14.71f}, {8.18f, 15.4f});
}

void DrawTripod(GraphicsWindow& gw, float scale, int32_t quarterTurns, const IconNodeState& node) {
    IColorManager* colors = GetColorManager();
    auto managerColor = [colors](int id) {
        const Color c = Color::FromRGB(colors->GetColor(id));
        return Point3(c.r, c.g, c.b);
    };
    Point3 axisColor[3] = {managerColor(kColorAxisX), managerColor(kColorAxisY),
                           managerColor(kColorAxisZ)};
    // Selection brightens each channel by half, capped at 1: 0.4 becomes 0.6 and 0.8 becomes 1.
    // Otherwise a frozen or dependent node gets black axes.
    for (Point3& c : axisColor) {
        if (node.selected)
            c = {std::min(c.x * 1.5f, 1.0f), std::min(c.y * 1.5f, 1.0f),
                 std::min(c.z * 1.5f, 1.0f)};
        else if (node.frozenOrDependent)
            c = {0, 0, 0};
    }

    Point3 axes[3] = {{scale, 0, 0}, {0, scale, 0}, {0, 0, scale}};
    // The sign gives the direction and the remainder by 4 the number of steps, so 5 turns act as 1
    // and 4 as none. One positive turn takes Y to (0, 0, scale) and Z to (0, -scale, 0); X stays.
    if (quarterTurns != 0) {
        const float d = quarterTurns > 0 ? -1.0f : 1.0f;
        const int turns = std::abs(quarterTurns % 4);
        for (int i = 0; i < turns; ++i) {
            // Both old axes are copied first, since each new one is made from the other. Swapping
            // and negating keeps the zero components exact, which DrawAxisArrow's comparison with
            // 0 relies on.
            const Point3 y = axes[1], z = axes[2];
            axes[1] = -d * z;
            axes[2] = d * y;
        }
    }
    // The window is left with the Z axis colour for both lines and text.
    for (int i = 0; i < 3; ++i) {
        gw.setColor(TEXT_COLOR, axisColor[i]);
        gw.setColor(LINE_COLOR, axisColor[i]);
        DrawAxisArrow(gw, axes[i]);
    }
}

// Expects v along one of the axes, where side is perpendicular to v and as long. The first case
// serves Z: the general formula would give a side parallel to v there, and the head would collapse
// into a line. For a length of 100 the head starts at 90 and reaches 3 to each side.
void DrawAxisArrow(GraphicsWindow& gw, const Point3& v) {
    const Point3 side = (v.x == 0 && v.y == 0) ? Point3(v.x, v.z, -v.y) : Point3(v.y, -v.x, v.z);
    const Point3 base = 0.9f * v;
    const Point3 left = base + 0.03f * side, right = base - 0.03f * side;
    const Point3 lines[4][2] = {{Point3(), base}, {v, left}, {v, right}, {left, right}};
    for (const auto& line : lines) gw.polyline(2, line, nullptr, false, nullptr);
}

// Picks one text, the first case that fits: disabled, no file to show, a mesh without faces, the
// file number of a sequence, a single file. The last two set no colour and use the text colour
// current on entry.
void DrawStatusText(GraphicsWindow& gw, float size, const IconStatus& status) {
    const Point3 at(size, -2.5f * size, 0);
    std::wstring text;
    if (status.fileCount == 0 || !status.enabled ||
        (status.fileCount >= 2 && status.shownIndex == kNoFile)) {
        // Disabled wins over the other reasons, whatever the file count or range flags say.
        if (!status.enabled) {
            gw.setColor(TEXT_COLOR, kDisabledText);
            text = GetString(kStrIconDisabled);
        } else {
            gw.setColor(TEXT_COLOR, kRed);
            // An enabled object with no files and neither range flag set reads as an empty mesh.
            text = GetString(status.beforeRange || status.afterRange ? kStrOutOfRange : kStrEmptyMesh);
        }
    } else if (!status.meshHasFaces) {
        gw.setColor(TEXT_COLOR, kRed);
        // A missing file also leaves a mesh without faces, so fileExists tells the two apart.
        text = GetString(status.fileExists ? kStrEmptyMesh : kStrFileNotFound);
    } else if (status.fileCount >= 2) {
        wchar_t number[32];
        // At least three digits, padded with zeros: 7 gives "# 007" and 1234 gives "# 1234".
        std::swprintf(number, 32, L"# %03d", status.shownIndex);
        text = number;
    } else {
        text = GetString(kStrSingleFile);
    }
    gw.text(&at, text.c_str());
}

}  // namespace korvane
