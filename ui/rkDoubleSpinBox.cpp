#include "ui/rkDoubleSpinBox.h"

#include <QGuiApplication>
#include <cmath>

#include "host/qt/UIScale.h"

namespace rkMax {

rkDoubleSpinBox::rkDoubleSpinBox(QWidget* parent) : SpinBoxBehaviour(parent, "QDoubleSpinBox") {}

void rkDoubleSpinBox::stepBy(int steps) {
    double delta = singleStep() * steps;
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) delta /= 10.0;
    setValue(value() + delta);
}

int rkDoubleSpinBox::DragSteps(double pixels) const {
    return static_cast<int>(std::lround(pixels / MaxSDK::GetUIScaleFactor(-1) * 0.3));
}

// The right click ends here: the host's box does not see it.
void rkDoubleSpinBox::RightClicked(QMouseEvent* event) {
    event->accept();
}

}  // namespace rkMax
