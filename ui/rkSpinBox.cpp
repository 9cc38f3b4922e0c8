#include "ui/rkSpinBox.h"

#include <QGuiApplication>
#include <cmath>

#include "host/qt/UIScale.h"

namespace rkMax {

rkSpinBox::rkSpinBox(QWidget* parent) : SpinBoxBehaviour(parent, "QSpinBox") {}

void rkSpinBox::stepBy(int steps) {
    int delta = singleStep() * steps;
    // Only coarse upward steps get finer: a negative delta is never divided.
    if (delta >= 10 && (QGuiApplication::keyboardModifiers() & Qt::AltModifier)) delta /= 10;
    setValue(value() + delta);
}

int rkSpinBox::DragSteps(double pixels) const {
    return static_cast<int>(std::lround(pixels / MaxSDK::GetUIScaleFactor(-1)) * 0.3);
}

// The whole-number box also lets the host's box see the right click.
void rkSpinBox::RightClicked(QMouseEvent* event) {
    BasePress(event);
}

}  // namespace rkMax
