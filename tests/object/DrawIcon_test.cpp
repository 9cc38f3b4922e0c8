// The object's viewport icon: the primitives DrawIcon records into a graphics window, for the
// object states that matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "tests/support/RecordingGraphicsWindow.h"
#include "tests/support/TestObject.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::kNoFile;

namespace {

constexpr float kTol = 1e-4f;
const Point3 kRed(1, 0, 0);
const Point3 kWhite(1, 1, 1);
// The packed colour goes through Color::FromRGB, so the channel order is decided there and the
// result can be compared with the recorded line colours.
const Point3 kWire = [] {
    const Color c = Color::FromRGB(0x00E4A060);
    return Point3(c.r, c.g, c.b);
}();

// Serves positions and colours alike. Comparing by component lets a failure name the one that is
// off, and the test carries on after it.
void ExpectNear(const Point3& actual, const Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

Mesh Triangle(const Point3& a, const Point3& b, const Point3& c) {
    Mesh m;
    m.setNumVerts(3);
    m.verts[0] = a;
    m.verts[1] = b;
    m.verts[2] = c;
    m.setNumFaces(1);
    m.faces[0].setVerts(0, 1, 2);
    return m;
}

// The members are public because the case tables further down hold lambdas that call LinkFiles,
// GiveFaces and Set from outside the class. There is no TearDown of its own: the object goes on a
// scene node at once, and the scene then owns it.
class IconTest : public ObjectTest {
public:
    void SetUp() override {
        ObjectTest::SetUp();
        object = new Korvane(false);
        node = GetCOREInterface()->GetScene().CreateObjectNode(object, L"Korvane");
    }

    // Takes whole numbers and switches. A float parameter such as the icon size is set through the
    // parameter block directly.
    void Set(ParamID id, int v) { object->pblock2->SetValue(id, 0, v); }
    // n files named a0000.obj ... shown at index.
    void LinkFiles(int n, int index) {
        std::vector<std::wstring> paths;
        // Starting at 1000 keeps the names four digits wide up to 9000 files: index 7 is
        // a1007.obj. At least one file is needed, since the list is opened with the first path.
        for (int i = 0; i < n; ++i)
            paths.push_back(L"/seq/a" + std::to_wstring(1000 + i) + L".obj");
        Access::Sequence(*object).SetList(paths.front(), paths);
        // Writes the evaluated state directly instead of having the object work it out from a
        // time. The same index on both sides with fraction 0 means one file and no blend; kNoFile
        // stands for a time that shows no file.
        Access::IndexA(*object) = Access::IndexB(*object) = index;
        Access::Fraction(*object) = 0.0f;
    }
    // One face is enough to count as geometry, which removes the monogram and the "Empty Mesh"
    // text. The triangle lies at negative coordinates, away from the icon's drawing.
    void GiveFaces() { object->mesh = Triangle({-50, -50, 0}, {-40, -50, 0}, {-40, -40, 0}); }
    void Draw() {
        // The window keeps adding to its record, so without this a second Draw in the same test
        // would also count the first one's primitives.
        view.gw.drawn.clear();
        Access::DrawIcon(*object, 0, node, &view.view);
    }

    Korvane* object = nullptr;
    INode* node = nullptr;
    RecordingView view;
};

// A linked file whose mesh has no faces yields the monogram: two closed outlines of 13 and 6
// points. The limits below are its frame at the default icon size, widened by the tolerance.
TEST_F(IconTest, EmptyMeshWithTextDrawsTheMonogramInsideItsFrame) {
    LinkFiles(1, 0);
    Draw();
    const auto lines = view.gw.Of(Primitive::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points.size(), 13u);
    EXPECT_EQ(lines[1].points.size(), 6u);
    for (const Primitive& line : lines) {
        EXPECT_TRUE(line.closed);
        ExpectNear(line.lineColor, kWire);
        for (const Point3& p : line.points) {
            EXPECT_GE(p.x, 1.11f - kTol);
            EXPECT_LE(p.x, 16.7f + kTol);
            EXPECT_GE(p.y, 1.1f - kTol);
            EXPECT_LE(p.y, 10.0f + kTol);
        }
    }
}

TEST_F(IconTest, MonogramScalesWithTheIconSize) {
    object->pblock2->SetValue(kParamIconSize, 0, 40.0f);
    LinkFiles(1, 0);
    Draw();
    const auto lines = view.gw.Of(Primitive::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    // The frame's lower left corner (1.11, 1.1) doubles to (2.22, 2.2), so 40 is twice the size
    // the other tests draw at.
    ExpectNear(lines[0].points[0], Point3(2.22f, 2.2f, 0));
}

// What one out-of-range type should draw. The counts cover the pictogram alone, since the test
// gives the mesh a face and so no monogram is recorded.
struct PictogramCase {
    int type;
    size_t polylines;
    size_t triangles;
    Point3 firstPoint;  // with geometry shown: lowered by 10.9 units
};

class PictogramTest : public IconTest, public ::testing::WithParamInterface<PictogramCase> {};

TEST_P(PictogramTest, EachOutOfRangeTypeDrawsItsPictogram) {
    const PictogramCase& c = GetParam();
    Set(kParamOutOfRangeType, c.type);
    // More than one file is needed for a pictogram, and index 2 of 5 is inside the range, so no
    // side is marked as passed.
    LinkFiles(5, 2);
    GiveFaces();
    Draw();
    const auto lines = view.gw.Of(Primitive::Polyline);
    EXPECT_EQ(lines.size(), c.polylines);
    EXPECT_EQ(view.gw.Of(Primitive::Triangle).size(), c.triangles);
    ASSERT_FALSE(lines.empty());
    ExpectNear(lines[0].points[0], c.firstPoint);
}

std::string PictogramName(const ::testing::TestParamInfo<PictogramCase>& info) {
    // Indexed by the out-of-range type, so the order must match the parameter's values 0 to 3 and
    // a new type needs a new entry.
    static const char* const kNames[] = {"Loop", "PingPong", "Hold", "Blank"};
    return kNames[info.param.type];
}

// Loop begins at a point of its own, while the other three share their first point and are told
// apart by the counts. PingPong and Hold agree in all the values checked.
INSTANTIATE_TEST_SUITE_P(Types, PictogramTest,
                         ::testing::Values(PictogramCase{0, 3, 2, {8.9f, 1.1f, 0}},
                                           PictogramCase{1, 7, 2, {5.61f, 7.67f, 0}},
                                           PictogramCase{2, 7, 2, {5.61f, 7.67f, 0}},
                                           PictogramCase{3, 6, 1, {5.61f, 7.67f, 0}}),
                         PictogramName);

TEST_F(IconTest, PictogramSitsAboveTheMonogramWhileThereIsNoGeometry) {
    Set(kParamOutOfRangeType, 2);
    LinkFiles(5, 2);
    Draw();
    const auto lines = view.gw.Of(Primitive::Polyline);
    ASSERT_EQ(lines.size(), 2u + 7u);
    // The monogram's two outlines come first, so index 2 is the first line of the pictogram. It
    // sits 10.9 higher than with geometry: 7.67 + 10.9 = 18.57.
    ExpectNear(lines[2].points[0], Point3(5.61f, 18.57f, 0));
}

TEST_F(IconTest, NoPictogramForOneFileOrSingleFileMode) {
    GiveFaces();
    LinkFiles(1, 0);
    Draw();
    EXPECT_TRUE(view.gw.Of(Primitive::Polyline).empty());

    LinkFiles(5, 0);
    Set(kParamSingleFile, 1);
    // Links the files again after the switch, so that the five paths and index 0 are in place
    // whatever the parameter change did to them.
    LinkFiles(5, 0);
    Draw();
    EXPECT_TRUE(view.gw.Of(Primitive::Polyline).empty());
}

// Which side of the range the time has passed. Both false is the plain case, in which the whole
// pictogram keeps the wire colour.
struct BlankCase {
    bool before, after;
};

class BlankTest : public IconTest, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(BlankTest, TheSideOutOfRangeIsRed) {
    const BlankCase& c = GetParam();
    Set(kParamOutOfRangeType, 3);
    // Blank shows no file outside the range, so the index is kNoFile. LinkFiles leaves the two
    // range flags alone; they are set separately below.
    LinkFiles(5, kNoFile);
    GiveFaces();
    Access::BeforeRange(*object) = c.before;
    Access::AfterRange(*object) = c.after;
    Draw();
    const auto lines = view.gw.Of(Primitive::Polyline);
    ASSERT_EQ(lines.size(), 6u);
    const Point3 left = c.before ? kRed : kWire, right = c.after ? kRed : kWire;
    ExpectNear(lines[0].lineColor, left);   // left bar
    ExpectNear(lines[1].lineColor, left);   // left dotted line
    ExpectNear(lines[2].lineColor, right);  // right bar
    ExpectNear(lines[3].lineColor, right);  // right dotted line
    ExpectNear(lines[4].lineColor, kWire);  // ramp
    ExpectNear(lines[5].lineColor, kWire);  // arrow

    // An open line of 17 points has 16 edges, with one visibility entry for each. The dots come
    // from hiding every second edge: the left line shows the even edges and the right line the odd
    // ones.
    ASSERT_EQ(lines[1].points.size(), 17u);
    ASSERT_EQ(lines[1].edgeVis.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(lines[1].edgeVis[i] != 0, i % 2 == 0) << i;
        EXPECT_EQ(lines[3].edgeVis[i] != 0, i % 2 == 1) << i;
    }
    // The points are 0.21 apart, so the left line ends at x = 2.25 + 3.36 = 5.61. Both heights are
    // lowered by 10.9 because there is geometry.
    ExpectNear(lines[1].points[16], Point3(2.25f + 0.21f * 16, 14 - 10.9f, 0));
    ExpectNear(lines[3].points[0], Point3(12.19f, 16.58f - 10.9f, 0));
    // The second of the ramp's three edges is hidden, which leaves a gap in its middle.
    EXPECT_EQ(lines[4].edgeVis, (std::vector<int>{1, 0, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, BlankTest,
    ::testing::Values(BlankCase{true, false}, BlankCase{false, true}, BlankCase{false, false}),
    [](const ::testing::TestParamInfo<BlankCase>& info) {
        // The name is taken from the first flag that is set. Test names within a suite must be
        // unique, so a case with both flags would clash with "Before".
        return std::string(info.param.before ? "Before" : info.param.after ? "After" : "Inside");
    });

// A positive quarter turn about X takes Y to Z and Z to minus Y, while X stays. One file with a
// face draws neither pictogram nor monogram, so the 12 lines are the tripod alone: three arrows of
// four lines, starting at 0, 4 and 8. The tripod also takes the place of the pivot marker.
TEST_F(IconTest, TripodAfterOnePositiveQuarterTurnPointsYAlongZAndZAlongMinusY) {
    Set(kParamIconShowTripod, 1);
    LinkFiles(1, 0);
    GiveFaces();
    Access::Axis(*object).quarterTurns = 1;
    Draw();
    EXPECT_TRUE(view.gw.Of(Primitive::Marker).empty());
    const auto lines = view.gw.Of(Primitive::Polyline);
    ASSERT_EQ(lines.size(), 12u);
    // The first line of each arrow runs from the origin to 0.9 of the axis.
    ExpectNear(lines[0].points[1], Point3(18, 0, 0));
    ExpectNear(lines[4].points[1], Point3(0, 0, 18));
    ExpectNear(lines[8].points[1], Point3(0, -18, 0));
    // The colours belong to the file's axes and turn with them: the arrow pointing along Z is
    // still green, because it is the file's Y axis.
    ExpectNear(lines[0].lineColor, kRed);
    ExpectNear(lines[4].lineColor, Point3(0, 1, 0));
    ExpectNear(lines[8].lineColor, Point3(0, 0, 1));
    // The head: two barbs from the tip and the bar between them.
    ExpectNear(lines[1].points[0], Point3(20, 0, 0));
    // The arrow is 20 long and its head starts at 0.9 of that, x = 18, reaching 0.6 to either
    // side.
    ExpectNear(lines[1].points[1], Point3(18, -0.6f, 0));
    ExpectNear(lines[3].points[0], Point3(18, -0.6f, 0));
    ExpectNear(lines[3].points[1], Point3(18, 0.6f, 0));
}

TEST_F(IconTest, TripodDividesByTheFileUnitScale) {
    Set(kParamIconShowTripod, 1);
    LinkFiles(1, 0);
    GiveFaces();
    Access::Axis(*object).unitScale = 2.0f;
    Draw();
    const auto lines = view.gw.Of(Primitive::Polyline);
    ASSERT_EQ(lines.size(), 12u);
    // At unit scale 1 the shaft ends at 18; a unit scale of 2 halves that to 9.
    ExpectNear(lines[0].points[1], Point3(9, 0, 0));
}

TEST_F(IconTest, IconOffDrawsOnlyTheGreenPivotMarkerWhenThereIsNoGeometry) {
    Set(kParamShowIcon, 0);
    LinkFiles(5, 0);
    Draw();
    // Counts all primitives, not just markers, so this also proves that the status text is gone
    // although the mesh is empty.
    ASSERT_EQ(view.gw.drawn.size(), 1u);
    const Primitive& marker = view.gw.drawn[0];
    EXPECT_EQ(marker.kind, Primitive::Marker);
    EXPECT_EQ(marker.marker, X_MRKR);
    ExpectNear(marker.points[0], Point3());
    ExpectNear(marker.lineColor, Point3(0, 1, 0));

    // With a face there is something to see in the viewport, so the marker goes too and nothing at
    // all is drawn.
    GiveFaces();
    Draw();
    EXPECT_TRUE(view.gw.drawn.empty());
}

// One object state with the text and colour it must give. The state is a function because the
// cases are made before a fixture exists; the test runs it on its own object, after SetUp.
struct StatusCase {
    const char* name;
    std::function<void(IconTest&)> setUp;
    std::wstring text;
    Point3 color;
};

class StatusTest : public IconTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, StatusTextAndColour) {
    const StatusCase& c = GetParam();
    // Has to come before Draw, as it puts the object into the state that the text reports.
    c.setUp(*this);
    Draw();
    const auto texts = view.gw.Of(Primitive::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.text);
    ExpectNear(texts[0].textColor, c.color);
    // Below the pivot, by the view's world width (200) x 0.005.
    ExpectNear(texts[0].points[0], Point3(1, -2.5f, 0));
}

// The cases also pin which message wins. "File not found" is expected with no faces present, so it
// goes before "Empty Mesh", and "disabled" appears even with the sequence number switched off. The
// number is the index in the list, not the digits in the file name: index 7 is a1007.obj but reads
// "# 007".
INSTANTIATE_TEST_SUITE_P(
    States, StatusTest,
    ::testing::Values(StatusCase{"disabled",
                                 [](IconTest& t) {
                                     t.LinkFiles(5, 2);
                                     t.GiveFaces();
                                     t.Set(kParamEnabled, 0);
                                     t.Set(kParamIconShowSeqNum, 0);
                                 },
                                 L"disabled", Point3(0.85f, 0.65f, 0)},
                      StatusCase{"OutOfRange",
                                 [](IconTest& t) {
                                     t.LinkFiles(5, kNoFile);
                                     t.GiveFaces();
                                     Access::BeforeRange(*t.object) = true;
                                 },
                                 L"Out of range", kRed},
                      StatusCase{"EmptyList", [](IconTest&) {}, L"Empty Mesh", kRed},
                      StatusCase{"EmptyMesh", [](IconTest& t) { t.LinkFiles(5, 2); }, L"Empty Mesh",
                                 kRed},
                      StatusCase{"FileNotFound",
                                 [](IconTest& t) {
                                     t.LinkFiles(5, 2);
                                     Access::FileExists(*t.object) = false;
                                 },
                                 L"File not found", kRed},
                      StatusCase{"SequenceNumber",
                                 [](IconTest& t) {
                                     t.LinkFiles(100, 7);
                                     t.GiveFaces();
                                 },
                                 L"# 007", kWhite},
                      StatusCase{"SequenceNumberOfTheNearerFile",
                                 [](IconTest& t) {
                                     t.LinkFiles(100, 7);
                                     t.GiveFaces();
                                     Access::IndexB(*t.object) = 8;
                                     // Above one half the second index is the nearer one, so the
                                     // text shows 8 and not 7.
                                     Access::Fraction(*t.object) = 0.6f;
                                 },
                                 L"# 008", kWhite},
                      StatusCase{"SingleFile",
                                 [](IconTest& t) {
                                     t.LinkFiles(1, 0);
                                     t.GiveFaces();
                                 },
                                 L"Single File", kWhite}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// Whether the segment a-b crosses the axis-aligned box lo-hi, in x and y (clipped as a
// parametric line against each slab).
bool SegmentMeetsBox(const Point3& a, const Point3& b, const Point3& lo, const Point3& hi) {
    // t0 to t1 is the part of the segment still inside the slabs checked so far. From (0, 0) to
    // (10, 0) with a box from (4, -1) to (6, 1), x leaves 0.4 to 0.6 and y passes as parallel, so
    // they meet. Touching an edge of the box counts as meeting.
    float t0 = 0, t1 = 1;
    const float from[2] = {a.x, a.y}, delta[2] = {b.x - a.x, b.y - a.y};
    const float low[2] = {lo.x, lo.y}, high[2] = {hi.x, hi.y};
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to this slab never enters or leaves it, so its start decides. This
        // also keeps the divisions below from dividing by zero.
        if (delta[axis] == 0) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) return false;
            continue;
        }
        float ta = (low[axis] - from[axis]) / delta[axis],
              tb = (high[axis] - from[axis]) / delta[axis];
        // A segment running towards smaller coordinates reaches the high side first, so the two
        // values are put in order before they narrow the range.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Every visible edge the icon drew besides its text: polylines, triangles, and markers as the
// studio draws them (an X 3 pixels each way).
std::vector<std::pair<Point3, Point3>> IconEdges(const std::vector<Primitive>& drawn) {
    std::vector<std::pair<Point3, Point3>> edges;
    for (const Primitive& p : drawn) {
        const auto& pts = p.points;
        if (p.kind == Primitive::Polyline || p.kind == Primitive::Triangle) {
            // A triangle is treated as closed whatever its flag says. Closed shapes have as many
            // edges as points, the last one leading back to point 0 through the modulo; an open
            // line has one fewer.
            const bool closed = p.closed || p.kind == Primitive::Triangle;
            const size_t n = closed ? pts.size() : pts.size() - 1;
            for (size_t i = 0; i < n; ++i)
                if (p.edgeVis.empty() || p.edgeVis[i])
                    edges.emplace_back(pts[i], pts[(i + 1) % pts.size()]);
        } else if (p.kind == Primitive::Marker) {
            // The arms are 3 world units long, which equals 3 pixels only in a view with one unit
            // per pixel, such as the one the layout test sets up.
            const Point3 at = pts[0];
            edges.emplace_back(at + Point3(-3, -3, 0), at + Point3(3, 3, 0));
            edges.emplace_back(at + Point3(-3, 3, 0), at + Point3(3, -3, 0));
        }
    }
    return edges;
}

// An object state and the text it must show. No colour is needed, because the test looks at where
// the text lies.
struct TextLayoutCase {
    const char* name;
    std::function<void(IconTest&)> setUp;
    std::wstring text;
};

class TextLayoutTest : public IconTest, public ::testing::WithParamInterface<TextLayoutCase> {};

// The status text's box (hanging below and right of its anchor, at the host's text size) meets
// none of the icon's lines: for each text, each pictogram, and the tripod in each quarter turn.
TEST_P(TextLayoutTest, TheStatusTextClearsTheIconsLines) {
    // The text's character width and height are pixel sizes but are added to world positions
    // below. That works because 960 units across 960 pixels makes the two equal.
    ViewProjection wide = TopView();  // a studio-sized viewport, one world unit per pixel
    wide.orthoWidth = 960.0f;
    wide.width = 960;
    wide.height = 600;
    view.view.SetProjection(wide);
    GetParam().setUp(*this);
    // Goes through 4 types and 5 tripod settings, 20 drawings for each text. The object's state is
    // set up once before the loops, and Draw clears the record for each combination.
    for (int type = 0; type < 4; ++type) {
        for (int turns = -1; turns < 4; ++turns) {  // -1: no tripod, the pivot marker
            SCOPED_TRACE("outOfRangeType " + std::to_string(type) + ", tripod turns " +
                         std::to_string(turns));
            Set(kParamOutOfRangeType, type);
            Set(kParamIconShowTripod, turns >= 0 ? 1 : 0);
            // Turns of -1 means the tripod is off, so the stored value is held at 0 or above.
            Access::Axis(*object).quarterTurns = std::max(turns, 0);
            Draw();
            const auto texts = view.gw.Of(Primitive::Text);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, GetParam().text);
            const Point3 at = texts[0].points[0];
            const float width = kTextCharWidth * static_cast<float>(texts[0].text.size());
            // The anchor is the top left corner of the text and y grows upwards, so the box
            // reaches down by the text height. "# 012" has 5 characters and is 5 character widths
            // wide.
            const Point3 lo(at.x, at.y - kTextHeight, 0), hi(at.x + width, at.y, 0);
            for (const auto& [a, b] : IconEdges(view.gw.drawn))
                EXPECT_FALSE(SegmentMeetsBox(a, b, lo, hi))
                    << "(" << a.x << ", " << a.y << ") - (" << b.x << ", " << b.y << ")";
        }
    }
}

// Texts of different lengths, with and without the monogram. "Out of range" is expected here on a
// mesh without faces, so it goes before "Empty Mesh", and "disabled" goes before the sequence
// number, which is left on.
INSTANTIATE_TEST_SUITE_P(Texts, TextLayoutTest,
                         ::testing::Values(TextLayoutCase{"SequenceNumber",
                                                          [](IconTest& t) {
                                                              t.LinkFiles(100, 12);
                                                              t.GiveFaces();
                                                          },
                                                          L"# 012"},
                                           TextLayoutCase{"LongSequenceNumber",
                                                          [](IconTest& t) {
                                                              t.LinkFiles(2000, 1234);
                                                              t.GiveFaces();
                                                          },
                                                          L"# 1234"},
                                           TextLayoutCase{"OutOfRangeUnderTheMonogram",
                                                          [](IconTest& t) {
                                                              t.LinkFiles(48, kNoFile);
                                                              Access::AfterRange(*t.object) = true;
                                                          },
                                                          L"Out of range"},
                                           TextLayoutCase{"EmptyMeshUnderTheMonogram",
                                                          [](IconTest& t) { t.LinkFiles(5, 2); },
                                                          L"Empty Mesh"},
                                           TextLayoutCase{"FileNotFound",
                                                          [](IconTest& t) {
                                                              t.LinkFiles(5, 2);
                                                              Access::FileExists(*t.object) = false;
                                                          },
                                                          L"File not found"},
                                           TextLayoutCase{"Disabled",
                                                          [](IconTest& t) {
                                                              t.LinkFiles(5, 2);
                                                              t.GiveFaces();
                                                              t.Set(kParamEnabled, 0);
                                                          },
                                                          L"disabled"},
                                           TextLayoutCase{"SingleFile",
                                                          [](IconTest& t) {
                                                              t.LinkFiles(1, 0);
                                                              t.GiveFaces();
                                                          },
                                                          L"Single File"}),
                         [](const ::testing::TestParamInfo<TextLayoutCase>& info) {
                             return std::string(info.param.name);
                         });

// The counterpart of the "disabled" status case: the same switch is off there and text still
// appears, while an enabled object showing a file in range has nothing left to report.
TEST_F(IconTest, NoStatusTextWithoutTheSequenceNumberWhileEnabled) {
    Set(kParamIconShowSeqNum, 0);
    LinkFiles(5, 2);
    GiveFaces();
    Draw();
    EXPECT_TRUE(view.gw.Of(Primitive::Text).empty());
}

}  // namespace
