#include "ui/rkDoubleSpinBox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "host/qt/UIScale.h"

namespace rkMax {

rkDoubleSpinBox::rkDoubleSpinBox(QWidget* parent)
    : MaxSDK::QmaxDoubleSpinBox(parent), drag(std::make_unique<DragState<double>>()) {
    lineEdit()->installEventFilter(this);
}

rkDoubleSpinBox::~rkDoubleSpinBox() = default;

bool rkDoubleSpinBox::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void rkDoubleSpinBox::stepBy(int steps) {
    double delta = singleStep() * steps;
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) delta /= 10.0;
    setValue(value() + delta);
}

void rkDoubleSpinBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        drag->startValue = value();
        drag->anchorX = std::round(event->screenPos().x());
        drag->anchorY = std::round(event->screenPos().y());
        QmaxDoubleSpinBox::mousePressEvent(event);
    } else if (event->button() == Qt::RightButton) {
        setValue(isInteractive() ? drag->startValue : drag->zeroValue);
        event->accept();
    } else {
        QmaxDoubleSpinBox::mousePressEvent(event);
    }
}

void rkDoubleSpinBox::mouseMoveEvent(QMouseEvent* event) {
    if (!isInteractive()) {
        QmaxDoubleSpinBox::mouseMoveEvent(event);
        return;
    }
    // Setting a style sheet repolishes the box: only when it is not this one yet.
    const QString normalWeight = QStringLiteral("QDoubleSpinBox { font-weight: normal; }");
    if (styleSheet() != normalWeight) setStyleSheet(normalWeight);
    DragStep(*this, *drag, *event, [](double movement) {
        return static_cast<int>(std::lround(movement / MaxSDK::GetUIScaleFactor(-1) * 0.3));
    });
}

void rkDoubleSpinBox::wheelEvent(QWheelEvent* event) {
    stepBy(WheelSteps(*event));
    event->accept();
}

void rkDoubleSpinBox::keyPressEvent(QKeyEvent* event) {
    if (!KeyStep(*this, *event)) QmaxDoubleSpinBox::keyPressEvent(event);
}

}  // namespace rkMax
