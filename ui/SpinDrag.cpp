/*
 * Holds the parts of spin box dragging and wheel stepping that do not depend on the value type.
 * The DragStep template uses SamePosition to skip events without movement, then
 * WrapCursorVertically before it counts steps.
 */
#include "ui/SpinDrag.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace rkMax {

bool WrapCursorVertically(QPoint& position) {
    QRect geometry;
    for (QScreen* screen : QGuiApplication::screens()) {
        geometry = screen->geometry();
        if (geometry.contains(position)) break;
    }
    const int top = geometry.top();
    const int bottom = top + geometry.height() - 1;
    const int y = position.y();
    if (top + 1 < y && y < bottom - 1) return false;
    // On a screen with rows 0 to 1079, y = 1078 goes to 2 and y = 1 goes to 1077. Both targets lie
    // inside the untouched range 2 to 1077, so the next movement does not wrap straight back.
    const int newY = y > top + 1 ? top + 2 : bottom - 2;
    if (newY == y) return false;
    position.setY(newY);
    QCursor::setPos(position.x(), newY);
    return true;
}

int WheelSteps(const QWheelEvent& event) {
    const bool alt = event.modifiers() & Qt::AltModifier;
    int count;
    if (!event.pixelDelta().isNull()) {
        count = alt ? event.pixelDelta().x() : event.pixelDelta().y();
    } else {
        const int angle = alt ? event.angleDelta().x() : event.angleDelta().y();
        // An angle of 60 gives 1 step, -60 gives 0 and -180 gives -1: floor rounds halves upward
        // for both signs.
        count = static_cast<int>(std::floor(angle / 120.0 + 0.5));
    }
    if (event.modifiers() & Qt::ControlModifier) count *= 10;
    return count;
}

bool SamePosition(double a, double b) {
    return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace rkMax
