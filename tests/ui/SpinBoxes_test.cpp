// The maker's spin boxes: keys, wheel, right click, drag steps and the cursor wrap.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "host/qt/UIScale.h"
#include "tests/ui/UiTest.h"
#include "ui/rkDoubleSpinBox.h"
#include "ui/rkSpinBox.h"

namespace {

// Holds one spin box of each kind, set up alike apart from the step, and sends them made-up input
// events. The events are delivered synchronously, so a test can read the value right after
// sending.
class SpinBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drag distances depend on the UI scale, so it is fixed at 1.0 and the pixel counts hold
        // on any screen.
        MaxSDK::SetUIScaleFactorOverride(1.0);
        real.setRange(-1000, 1000);
        // Values are rounded to this many decimals, so the Alt step of 0.01 needs at least two.
        real.setDecimals(3);
        real.setSingleStep(0.1);
        whole.setRange(-1000, 1000);
        whole.setSingleStep(1);
    }
    // The scale override outlives the fixture, and DragStepsAtOneHundredAndOneHundredFiftyPercent
    // leaves it at 1.5.
    void TearDown() override { MaxSDK::SetUIScaleFactorOverride(0.0); }

    // Presses a key with modifiers; the application's modifiers follow the press as for a user.
    static void Key(QWidget& w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(&w, key, modifiers);
    }
    static void Wheel(QWidget& w, QPoint pixel, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixel, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(&w, &event);
    }
    static void Mouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, QPoint screen,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The local position stays at (5, 5); the movement is in the screen position alone. A move
        // event has no button of its own but reports the left one as held, as during a drag.
        QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), QPointF(screen), button,
                          type == QEvent::MouseMove ? Qt::LeftButton : button, modifiers);
        QApplication::sendEvent(&w, &event);
    }

    rkMax::rkDoubleSpinBox real;
    rkMax::rkSpinBox whole;
};

struct KeyRow {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double realDelta;
    int wholeDelta;
};

}  // namespace

TEST_F(SpinBoxTest, ArrowKeysWithCtrlAndAlt) {
    // Ctrl multiplies the step by 10, Alt divides it by 10, and both together cancel out. The
    // whole-number box cannot go below one step, so Alt alone still moves it by 1 instead of 0.
    const KeyRow rows[] = {
        {Qt::Key_Up, Qt::NoModifier, 0.1, 1},
        {Qt::Key_Up, Qt::ControlModifier, 1.0, 10},
        {Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier, 0.1, 1},
        {Qt::Key_Up, Qt::AltModifier, 0.01, 1},
        {Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier, -0.1, -10},  // a negative step is not divided
        {Qt::Key_Down, Qt::NoModifier, -0.1, -1},
    };
    for (const KeyRow& row : rows) {
        real.setValue(5.0);
        whole.setValue(50);
        Key(real, row.key, row.modifiers);
        Key(whole, row.key, row.modifiers);
        EXPECT_NEAR(real.value(), 5.0 + row.realDelta, 1e-9) << int(row.modifiers);
        EXPECT_EQ(whole.value(), 50 + row.wholeDelta) << int(row.modifiers);
    }
}

TEST_F(SpinBoxTest, WheelNotchesAndPixelDeltas) {
    struct Row {
        QPoint pixel, angle;
        Qt::KeyboardModifiers modifiers;
        int steps;
    };
    // An angle of 120 is one notch. Halves round upwards: 60 gives 1, but -60 gives 0. When a
    // pixel delta is present it counts instead of the angle, one step per pixel, so 3 pixels beat
    // the full notch.
    const Row rows[] = {
        {{}, {0, 120}, Qt::NoModifier, 1},     {{}, {0, 120}, Qt::ControlModifier, 10},
        {{}, {0, -60}, Qt::NoModifier, 0},     {{}, {0, 60}, Qt::NoModifier, 1},
        {{}, {0, -240}, Qt::NoModifier, -2},   {{0, 3}, {0, 120}, Qt::NoModifier, 3},
    };
    for (const Row& row : rows) {
        whole.setValue(0);
        Wheel(whole, row.pixel, row.angle, row.modifiers);
        EXPECT_EQ(whole.value(), row.steps) << row.angle.y() << " " << row.pixel.y();
    }
}

TEST_F(SpinBoxTest, RightClickInAndOutsideADrag) {
    real.setValue(4.0);
    // Outside a drag the right button resets the value to 0, or to the closest bound when the
    // range leaves 0 out.
    Mouse(real, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
    EXPECT_EQ(real.value(), 0.0);
    real.setRange(1.0, 10.0);
    real.setValue(4.0);
    Mouse(real, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
    EXPECT_EQ(real.value(), 1.0);  // 0 lies outside the range

    real.setValue(4.0);
    Mouse(real, QEvent::MouseButtonPress, Qt::LeftButton, {100, 300});
    ASSERT_TRUE(real.isInteractive());
    Mouse(real, QEvent::MouseMove, Qt::NoButton, {100, 280});
    EXPECT_GT(real.value(), 4.0);
    // During a drag the same button cancels it and restores the value from its start, 4.0 and not
    // 0.
    Mouse(real, QEvent::MouseButtonPress, Qt::RightButton, {100, 280});
    EXPECT_EQ(real.value(), 4.0);

    whole.setValue(7);
    Mouse(whole, QEvent::MouseButtonPress, Qt::LeftButton, {100, 300});
    Mouse(whole, QEvent::MouseMove, Qt::NoButton, {100, 280});
    EXPECT_GT(whole.value(), 7);
    Mouse(whole, QEvent::MouseButtonPress, Qt::RightButton, {100, 280});
    EXPECT_EQ(whole.value(), 7);
    EXPECT_FALSE(whole.isInteractive());
}

TEST_F(SpinBoxTest, DragStepsAtOneHundredAndOneHundredFiftyPercent) {
    struct Row {
        double scale;
        int pixels;
        double realSteps;
        int wholeSteps;
    };
    // Positive pixels move up. The real box fits one step per 3 pixels times the scale, rounded: 2
    // / 3 gives 1, 10 / 3 gives 3, and at 1.5 it is 2 / 4.5 giving 0 and 3 / 4.5 giving 1. The
    // whole box starts later: at 1.0, 3 pixels do nothing and 4 give one step.
    const Row rows[] = {
        {1.0, 1, 0, 0}, {1.0, 2, 1, 0}, {1.0, 3, 1, 0}, {1.0, 4, 1, 1}, {1.0, 10, 3, 3},
        {1.5, 2, 0, 0}, {1.5, 3, 1, 0}, {1.5, -4, -1, 0},
    };
    for (const Row& row : rows) {
        MaxSDK::SetUIScaleFactorOverride(row.scale);
        real.setValue(0.0);
        whole.setValue(0);
        for (QWidget* w : {static_cast<QWidget*>(&real), static_cast<QWidget*>(&whole)}) {
            Mouse(*w, QEvent::MouseButtonPress, Qt::LeftButton, {100, 300});
            Mouse(*w, QEvent::MouseMove, Qt::NoButton, {100, 300 - row.pixels});
            Mouse(*w, QEvent::MouseButtonRelease, Qt::LeftButton, {100, 300 - row.pixels});
        }
        // A drag without change releases into one arrow step; take it back out.
        const double realSteps = std::round(real.value() / 0.1);
        // A row with 0 steps must therefore end one step away from 0. Its direction depends on the
        // arrow under the pointer, so the sign is dropped there; the other rows are compared with
        // their sign.
        EXPECT_EQ(row.realSteps == 0 ? std::abs(realSteps) : realSteps, row.realSteps == 0 ? 1 : row.realSteps)
            << row.scale << " " << row.pixels;
        EXPECT_EQ(row.wholeSteps == 0 ? std::abs(whole.value()) : whole.value(), row.wholeSteps == 0 ? 1 : row.wholeSteps)
            << row.scale << " " << row.pixels;
    }
}

TEST_F(SpinBoxTest, SmallMovementsAddUpAndCtrlMultiplies) {
    whole.setValue(0);
    Mouse(whole, QEvent::MouseButtonPress, Qt::LeftButton, {100, 300});
    // Two pixels are too few for a step, and the anchor stays at 300, so the next move counts from
    // there.
    Mouse(whole, QEvent::MouseMove, Qt::NoButton, {100, 298});
    EXPECT_EQ(whole.value(), 0);
    Mouse(whole, QEvent::MouseMove, Qt::NoButton, {100, 296});  // 4 pixels from the anchor now
    EXPECT_EQ(whole.value(), 1);
    // The step moved the anchor to 296, so this is again 4 pixels: one step, times 10 for Ctrl, on
    // top of 1 gives 11.
    Mouse(whole, QEvent::MouseMove, Qt::NoButton, {100, 292}, Qt::ControlModifier);
    EXPECT_EQ(whole.value(), 11);
}

TEST_F(SpinBoxTest, CursorWrapsAtTheScreensEdges) {
    const QRect screen = QGuiApplication::screens().front()->geometry();
    const int top = screen.top(), bottom = screen.top() + screen.height() - 1;
    struct Row {
        int y;
        bool moved;
        int newY;
    };
    // The two outermost pixel rows at each edge wrap to the third row from the opposite edge. On a
    // screen from 0 to 1079, 1078 and 1079 go to 2, while 0 and 1 go to 1077. The landing rows do
    // not wrap themselves, so the cursor cannot bounce back.
    const Row rows[] = {
        {bottom - 1, true, top + 2}, {bottom, true, top + 2}, {top + 1, true, bottom - 2},
        {top, true, bottom - 2},     {top + 2, false, top + 2}, {bottom - 2, false, bottom - 2},
    };
    for (const Row& row : rows) {
        QPoint position(screen.left() + 10, row.y);
        EXPECT_EQ(rkMax::WrapCursorVertically(position), row.moved) << row.y;
        EXPECT_EQ(position.y(), row.newY) << row.y;
    }
}

TEST_F(SpinBoxTest, ReturnAndEnterAreSwallowedByTheFilter) {
    QObject target;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // True stops the event before it reaches the target. Enter on the keypad and Return are
    // separate key codes, so both are tried; other keys pass through.
    EXPECT_TRUE(real.eventFilter(&target, &enter));
    EXPECT_TRUE(whole.eventFilter(&target, &ret));
    EXPECT_FALSE(real.eventFilter(&target, &other));
}
