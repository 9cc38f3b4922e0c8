// The flat progress bar: its frame, its fill and its clamping, read from grabbed pixels.
#include <gtest/gtest.h>

#include <QImage>

#include "apps/studio/ProgressCtrl.h"
#include "host/ColorManager.h"
#include "host/WindowClassRegistry.h"
#include "tests/studio/StudioApp.h"

namespace {

// A COLORREF keeps red in its lowest byte: 0x3E is 62, 0x91 is 145 and 0x67 is 103. The three
// differ, so swapping red and blue would fail the pixel checks.
constexpr uint32_t kCachingColor = 0x0067913E;  // red 62, green 145, blue 103

QColor ManagerColor(int id) {
    const COLORREF c = GetColorManager()->GetColor(id);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// How many pixels of row y have colour c.
int CountInRow(const QImage& image, int y, const QColor& c) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).rgb() == c.rgb()) ++n;
    return n;
}

class ProgressCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        StudioApp();
        // Runs before every test. From the second call on the name is already taken, so the result
        // is ignored here.
        RegisterProgressCtrlWidget();
        ControlFactory factory = FindControlClass(L"rkProgressCtrl");
        ASSERT_TRUE(factory);
        // Created without a parent, so the unique_ptr is the sole owner; bar is just a typed view
        // of the same widget.
        widget.reset(factory(nullptr));
        bar = qobject_cast<ProgressCtrl*>(widget.get());
        ASSERT_NE(bar, nullptr);
        bar->resize(100, 10);
        bar->SetBarColor(kCachingColor);
    }
    QImage Grab() { return bar->grab().toImage(); }

    std::unique_ptr<QWidget> widget;
    ProgressCtrl* bar = nullptr;
};

TEST_F(ProgressCtrlTest, HalfOfAHundredPixelControlFillsFortySevenPixels) {
    bar->SetPosition(0.5f);
    const QImage image = Grab();
    const QColor barColor(62, 145, 103);
    // The fill can cover x = 2 to 96, which is 95 pixels. Half of that is 47.5, and 47 are drawn,
    // x = 2 to 48, so 49 already shows the window colour.
    EXPECT_EQ(CountInRow(image, 5, barColor), 47);
    EXPECT_EQ(image.pixelColor(2, 5), barColor);
    EXPECT_EQ(image.pixelColor(48, 5), barColor);
    EXPECT_EQ(image.pixelColor(49, 5), ManagerColor(kColorWindow));
    EXPECT_EQ(image.pixelColor(96, 5), ManagerColor(kColorWindow));
    // The inner rectangle starts two pixels in.
    EXPECT_NE(image.pixelColor(1, 5), barColor);
    EXPECT_NE(image.pixelColor(5, 1), barColor);
}

TEST_F(ProgressCtrlTest, FrameIsDarkTopLeftAndLightBottomRight) {
    bar->SetPosition(0.25f);
    const QImage image = Grab();
    EXPECT_EQ(image.pixelColor(0, 5), ManagerColor(kColorShadow));
    EXPECT_EQ(image.pixelColor(50, 0), ManagerColor(kColorShadow));
    // The right edge sits one pixel in from the control's own.
    EXPECT_EQ(image.pixelColor(98, 5), ManagerColor(kColorHilight));
    // The bottom edge lies on the control's last row, 9, unlike the right edge, which leaves
    // column 99 free.
    EXPECT_EQ(image.pixelColor(50, 9), ManagerColor(kColorHilight));
}

struct ClampCase {
    float position;
    float stored;
    int filled;
};

class ProgressCtrlClampTest : public ProgressCtrlTest,
                              public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ProgressCtrlClampTest, PositionIsClampedToTheBar) {
    const ClampCase& c = GetParam();
    bar->SetPosition(c.position);
    EXPECT_FLOAT_EQ(bar->Position(), c.stored);
    EXPECT_EQ(CountInRow(Grab(), 5, QColor(62, 145, 103)), c.filled);
}

INSTANTIATE_TEST_SUITE_P(Positions, ProgressCtrlClampTest,
                         ::testing::Values(ClampCase{-0.3f, 0.0f, 0}, ClampCase{0.0f, 0.0f, 0},
                                           ClampCase{1.0f, 1.0f, 95}, ClampCase{2.5f, 1.0f, 95}),
                         [](const ::testing::TestParamInfo<ClampCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the index is used and not a position such as -0.3.
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(ProgressCtrlTest, NewControlIsEmptyWithTheDefaultBarColour) {
    // A control of its own, because SetUp has already changed the colour of the fixture's bar.
    ProgressCtrl fresh;
    EXPECT_EQ(fresh.BarColor(), 0x00800000u);
    EXPECT_FLOAT_EQ(fresh.Position(), 0.0f);
}

TEST_F(ProgressCtrlTest, PluginRegistrationFindsTheStudiosClass) {
    // The plug-in registers the name without a widget; the studio's factory stays.
    EXPECT_EQ(RegisterControlClass(L"rkProgressCtrl", ControlFactory()),
              RegisterClassResult::AlreadyExists);
    EXPECT_TRUE(FindControlClass(L"rkProgressCtrl"));
    // SetUp has registered the name, so a further registration reports false.
    EXPECT_FALSE(RegisterProgressCtrlWidget());
}

}  // namespace
