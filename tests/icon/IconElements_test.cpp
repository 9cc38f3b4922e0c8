// The icon's elements on their own, from the value structs the object fills: status texts and
// their colours, the sides of the blank pictogram, the tripod's quarter turns and node colours.
#include "icon/IconElements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ColorManager.h"
#include "resources/ResourceStrings.h"
#include "tests/support/RecordingGraphicsWindow.h"

using korvane::DrawAxisArrow;
using korvane::DrawBlankSymbol;
using korvane::DrawStatusText;
using korvane::DrawTripod;
using korvane::IconNodeState;
using korvane::IconStatus;
using korvane::kNoFile;
using korvane::SetLineColorForNode;

namespace {

constexpr float kTol = 1e-4f;
const Point3 kRed(1, 0, 0);
const Point3 kWire(0.2f, 0.4f, 0.6f);
// Differs from the wire colour and red, so a test can tell an element that left the colour alone
// from one that set it.
const Point3 kBefore(0.3f, 0.3f, 0.3f);  // the colour in effect before an element draws

void ExpectNear(const Point3& actual, const Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

class IconElementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The address of a static variable serves as the resource instance; it stays valid after
        // SetUp has returned.
        static int instance = 0;
        SetResourceInstance(&instance);
        gw.setColor(LINE_COLOR, kBefore);
        gw.setColor(TEXT_COLOR, kBefore);
    }
    // The wire colour is the same for each node built here, so differences in the drawn colour
    // come from the two flags alone.
    IconNodeState Node(bool selected = false, bool frozen = false) const {
        IconNodeState node;
        node.selected = selected;
        node.frozenOrDependent = frozen;
        node.wireColor = kWire;
        return node;
    }
    RecordingGraphicsWindow gw;
};

TEST_F(IconElementsTest, StatusTextAndColourByState) {
    // Sets the three values that vary in most rows and leaves the flags at their defaults; the
    // special cases below then change one flag each.
    auto status = [](int files, int shown, bool hasFaces) {
        IconStatus s;
        s.fileCount = files;
        s.shownIndex = shown;
        s.meshHasFaces = hasFaces;
        return s;
    };
    // Has a shown file with faces, so without the flag it would show a file number; that proves
    // that disabled is tested first.
    IconStatus disabled = status(5, 2, true);
    disabled.enabled = false;
    // With kNoFile and no range flag the text would be "Empty Mesh", as in the row for no file
    // shown in range. The flag has to win over the missing file.
    IconStatus before = status(5, kNoFile, true);
    before.beforeRange = true;
    IconStatus after = status(5, kNoFile, true);
    after.afterRange = true;
    // Has no faces either, so this row also fixes the order of two errors: a missing file is
    // reported as such and not as an empty mesh.
    IconStatus missing = status(5, 2, false);
    missing.fileExists = false;
    const struct {
        const char* name;
        IconStatus status;
        std::wstring text;
        Point3 color;
    } rows[] = {
        {"disabled wins over everything", disabled, L"disabled", Point3(0.85f, 0.65f, 0)},
        {"no files", status(0, kNoFile, false), L"Empty Mesh", kRed},
        {"blank frame before the range", before, L"Out of range", kRed},
        {"blank frame after the range", after, L"Out of range", kRed},
        {"no file shown, in range", status(5, kNoFile, true), L"Empty Mesh", kRed},
        {"a file without faces", status(5, 2, false), L"Empty Mesh", kRed},
        {"a file that is not there", missing, L"File not found", kRed},
        {"the shown file's number", status(100, 7, true), L"# 007", kBefore},
        {"numbers past three digits", status(2000, 1234, true), L"# 1234", kBefore},
        {"one file", status(1, 0, true), L"Single File", kBefore},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gw.drawn.clear();
        // Red from the row before would otherwise still be in effect, and the rows that expect
        // kBefore check precisely that the text leaves the colour alone.
        gw.setColor(TEXT_COLOR, kBefore);
        DrawStatusText(gw, 2.0f, row.status);
        const auto texts = gw.Of(Primitive::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, row.text);
        ExpectNear(texts[0].textColor, row.color);
        ExpectNear(texts[0].points[0], Point3(2, -5, 0));  // size to the right, 2.5 sizes down
    }
}

TEST_F(IconElementsTest, BlankPictogramRedOnTheSideOutOfRangeOnly) {
    const Point3 selection = GetUIColor(COLOR_SELECTION);
    // The third and fourth rows show how the flags and the selection mix: a side out of range
    // stays red on a selected node, while the ramp and the arrow take the selection colour.
    const struct {
        bool before, after, selected;
        Point3 left, right, rest;
    } rows[] = {
        {true, false, false, kRed, kWire, kWire},
        {false, true, false, kBefore, kRed, kWire},  // the left side draws in the colour in effect
        {true, true, true, kRed, kRed, selection},
        {false, false, true, kBefore, selection, selection},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.before << row.after << row.selected);
        gw.drawn.clear();
        gw.setColor(LINE_COLOR, kBefore);
        DrawBlankSymbol(gw, 1.0f, 0.0f, row.before, row.after, Node(row.selected));
        const auto lines = gw.Of(Primitive::Polyline);
        // The checks below find the parts by their drawing order, so a change of that order in
        // DrawBlankSymbol breaks them even if the picture looks the same. ASSERT stops here before
        // a missing line is indexed.
        ASSERT_EQ(lines.size(), 6u);
        ExpectNear(lines[0].lineColor, row.left);   // left bar
        ExpectNear(lines[1].lineColor, row.left);   // left dotted line
        ExpectNear(lines[2].lineColor, row.right);  // right bar
        ExpectNear(lines[3].lineColor, row.right);  // right dotted line
        ExpectNear(lines[4].lineColor, row.rest);   // ramp
        ExpectNear(lines[5].lineColor, row.rest);   // arrow
    }
}

TEST_F(IconElementsTest, NodeColourOfTheLines) {
    const struct {
        bool selected, frozen;
        Point3 color;
    } rows[] = {
        {false, false, kWire},
        {true, false, GetUIColor(COLOR_SELECTION)},
        {true, true, GetUIColor(COLOR_SELECTION)},  // a selected node shows as selected
        {false, true, kBefore},                     // frozen: the colour in effect stays
    };
    for (const auto& row : rows) {
        gw.setColor(LINE_COLOR, kBefore);
        SetLineColorForNode(gw, Node(row.selected, row.frozen));
        // Setting a colour leaves nothing to inspect by itself, so an arrow is drawn as a probe
        // and its first line tells which colour was in effect. The list is cleared first so that
        // index 0 is that line.
        gw.drawn.clear();
        DrawAxisArrow(gw, Point3(1, 0, 0));
        ExpectNear(gw.drawn.at(0).lineColor, row.color);
    }
}

// Where the Y and Z arrows end after a number of quarter turns about X.
TEST_F(IconElementsTest, TripodQuarterTurnsAboutX) {
    // One turn takes (x, y, z) to (x, -z, y): the Y arrow (0, 10, 0) goes to (0, 0, 10) and the Z
    // arrow (0, 0, 10) to (0, -10, 0). Turns repeat after four, so 5 equals 1, and both -5 and 3
    // equal -1. The negative rows matter because % in C++ keeps the sign: -5 % 4 is -1, not 3.
    const struct {
        int turns;
        Point3 y, z;
    } rows[] = {
        {0, {0, 10, 0}, {0, 0, 10}},  {1, {0, 0, 10}, {0, -10, 0}},  {-1, {0, 0, -10}, {0, 10, 0}},
        {2, {0, -10, 0}, {0, 0, -10}}, {-2, {0, -10, 0}, {0, 0, -10}}, {3, {0, 0, -10}, {0, 10, 0}},
        {4, {0, 10, 0}, {0, 0, 10}},  {5, {0, 0, 10}, {0, -10, 0}},  {-5, {0, 0, -10}, {0, 10, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.turns);
        gw.drawn.clear();
        DrawTripod(gw, 10.0f, row.turns, Node());
        const auto lines = gw.Of(Primitive::Polyline);
        ASSERT_EQ(lines.size(), 12u);  // four lines per arrow
        ExpectNear(lines[0].points[1], Point3(9, 0, 0));  // X never turns
        ExpectNear(lines[4].points[1], 0.9f * row.y);
        ExpectNear(lines[8].points[1], 0.9f * row.z);
    }
}

TEST_F(IconElementsTest, TripodColoursFollowTheNode) {
    // A frozen node's tripod is black, unlike the lines coloured by SetLineColorForNode, which
    // keep the colour in effect.
    DrawTripod(gw, 10.0f, 0, Node(false, true));
    for (const Primitive& line : gw.Of(Primitive::Polyline)) ExpectNear(line.lineColor, Point3(0, 0, 0));
    gw.drawn.clear();
    // With neither flag set, the axes take red, green and blue, and the node's wire colour plays
    // no part.
    DrawTripod(gw, 10.0f, 0, Node());
    const auto lines = gw.Of(Primitive::Polyline);
    ASSERT_EQ(lines.size(), 12u);
    ExpectNear(lines[0].lineColor, kRed);
    ExpectNear(lines[4].lineColor, Point3(0, 1, 0));
    ExpectNear(lines[8].lineColor, Point3(0, 0, 1));
}

// An arrow along the view axis still gets a head: its barbs spread across another axis.
TEST_F(IconElementsTest, ArrowHeadsNeverCollapse) {
    // The negative Z direction is included so that a choice of the spreading axis that looks at
    // the sign of a component would show up.
    for (const Point3& v : {Point3(10, 0, 0), Point3(0, 10, 0), Point3(0, 0, 10), Point3(0, 0, -10)}) {
        gw.drawn.clear();
        DrawAxisArrow(gw, v);
        const auto lines = gw.Of(Primitive::Polyline);
        ASSERT_EQ(lines.size(), 4u);
        ExpectNear(lines[0].points[0], Point3());
        ExpectNear(lines[0].points[1], 0.9f * v);
        ExpectNear(lines[1].points[0], v);
        // The fourth line is the bar that closes the head between the two barbs.
        const Point3 bar = lines[3].points[1] - lines[3].points[0];
        // The length has to be tested as well as the right angle: a collapsed bar has length 0,
        // and its dot product with v would be 0 too. For a length of 10 the bar measures 0.6.
        EXPECT_NEAR(bar.Length(), 0.6f, kTol) << v.x << " " << v.y << " " << v.z;
        EXPECT_NEAR(DotProd(bar, v), 0.0f, kTol);
    }
}

}  // namespace
