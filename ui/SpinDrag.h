#pragma once
// What the maker's two spin boxes share: the state of a mouse drag, the cursor wrap at the
// screen's top and bottom, and the step count of a wheel event. Main thread only.
#include <QPoint>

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

}  // namespace rkMax
