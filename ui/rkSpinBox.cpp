#include "ui/rkSpinBox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "host/qt/UIScale.h"

namespace rkMax {

rkSpinBox::rkSpinBox(QWidget* parent)
    : MaxSDK::QmaxSpinBox(parent), drag(std::make_unique<DragState<int>>()) {
    lineEdit()->installEventFilter(this);
}

rkSpinBox::~rkSpinBox() = default;

bool rkSpinBox::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void rkSpinBox::stepBy(int steps) {
    int delta = singleStep() * steps;
    // Only coarse upward steps get finer: a negative delta is never divided.
    if (delta >= 10 && (QGuiApplication::keyboardModifiers() & Qt::AltModifier)) delta /= 10;
    setValue(value() + delta);
}

void rkSpinBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        drag->startValue = value();
        drag->anchorX = std::round(event->screenPos().x());
        drag->anchorY = std::round(event->screenPos().y());
        QmaxSpinBox::mousePressEvent(event);
    } else if (event->button() == Qt::RightButton) {
        setValue(isInteractive() ? drag->startValue : drag->zeroValue);
        QmaxSpinBox::mousePressEvent(event);
    } else {
        QmaxSpinBox::mousePressEvent(event);
    }
}

void rkSpinBox::mouseMoveEvent(QMouseEvent* event) {
    if (!isInteractive()) {
        QmaxSpinBox::mouseMoveEvent(event);
        return;
    }
    // Setting a style sheet repolishes the box: only when it is not this one yet.
    const QString normalWeight = QStringLiteral("QSpinBox { font-weight: normal; }");
    if (styleSheet() != normalWeight) setStyleSheet(normalWeight);
    DragStep(*this, *drag, *event, [](double movement) {
        return static_cast<int>(std::lround(movement / MaxSDK::GetUIScaleFactor(-1)) * 0.3);
    });
}

void rkSpinBox::wheelEvent(QWheelEvent* event) {
    stepBy(WheelSteps(*event));
    event->accept();
}

void rkSpinBox::keyPressEvent(QKeyEvent* event) {
    if (!KeyStep(*this, *event)) QmaxSpinBox::keyPressEvent(event);
}

}  // namespace rkMax
