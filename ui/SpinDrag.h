#pragma once
// What the maker's two spin boxes share: the state of a mouse drag, the cursor wrap at the
// screen's top and bottom, and the step count of a wheel event. Main thread only.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <cmath>

class QWheelEvent;

namespace rkMax {

template <class T>
struct DragState {
    double anchorX = 0.0, anchorY = 0.0;  // screen position the next movement is measured from
    T zeroValue = 0;                      // what a right click sets outside a drag
    T startValue = 0;                     // the value at the last left press
};

// Moves the cursor from the two outermost pixel rows of its screen to the third row from the
// other edge, so a drag never stops at the screen's edge. position is in and out; true when the
// cursor was moved.
bool WrapCursorVertically(QPoint& position);

// Steps of a wheel event: pixel deltas as they are, otherwise notches of 120 rounded half up;
// horizontal with Alt, vertical without; ten times as many with Ctrl.
int WheelSteps(const QWheelEvent& event);

// True when a and b differ by no more than a relative 1e-12.
bool SamePosition(double a, double b);

// One mouse movement while box is dragged: the cursor wraps at the screen's edges, otherwise the
// value moves by toSteps(pixels moved up since the anchor) steps, ten times as many with Ctrl.
// The anchor follows whenever the value moved or stands at a limit.
template <class Box, class Value, class ToSteps>
void DragStep(Box& box, DragState<Value>& drag, const QMouseEvent& event, ToSteps toSteps) {
    QPoint position(static_cast<int>(std::round(event.screenPos().x())),
                    static_cast<int>(std::round(event.screenPos().y())));
    if (SamePosition(position.x(), drag.anchorX) && SamePosition(position.y(), drag.anchorY)) return;
    if (WrapCursorVertically(position)) {
        drag.anchorX = position.x();
        drag.anchorY = position.y();
        return;
    }
    int steps = toSteps(drag.anchorY - position.y());
    if (steps == 0) return;
    if (event.modifiers() & Qt::ControlModifier) steps *= 10;
    const Value before = box.value();
    box.stepBy(steps);
    const Value after = box.value();
    if (after != before || after == box.minimum() || after == box.maximum()) {
        drag.anchorX = position.x();
        drag.anchorY = position.y();
    }
}

// Up and Down step by one, by ten with Ctrl; false for any other key.
template <class Box>
bool KeyStep(Box& box, QKeyEvent& event) {
    if (event.key() != Qt::Key_Up && event.key() != Qt::Key_Down) return false;
    int steps = event.key() == Qt::Key_Up ? 1 : -1;
    if (event.modifiers() & Qt::ControlModifier) steps *= 10;
    box.stepBy(steps);
    event.accept();
    return true;
}

}  // namespace rkMax
