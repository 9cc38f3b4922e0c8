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
    setStyleSheet(QStringLiteral("QDoubleSpinBox { font-weight: normal; }"));
    QPoint position(static_cast<int>(std::round(event->screenPos().x())),
                    static_cast<int>(std::round(event->screenPos().y())));
    if (SamePosition(position.x(), drag->anchorX) && SamePosition(position.y(), drag->anchorY)) return;
    if (WrapCursorVertically(position)) {
        drag->anchorX = position.x();
        drag->anchorY = position.y();
        return;
    }
    const double movement = drag->anchorY - position.y();
    int steps = static_cast<int>(std::lround(movement / MaxSDK::GetUIScaleFactor(-1) * 0.3));
    if (steps == 0) return;
    if (event->modifiers() & Qt::ControlModifier) steps *= 10;
    const double before = value();
    stepBy(steps);
    const double after = value();
    if (after != before || after == minimum() || after == maximum()) {
        drag->anchorX = position.x();
        drag->anchorY = position.y();
    }
}

void rkDoubleSpinBox::wheelEvent(QWheelEvent* event) {
    stepBy(WheelSteps(*event));
    event->accept();
}

void rkDoubleSpinBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) {
        QmaxDoubleSpinBox::keyPressEvent(event);
        return;
    }
    int steps = event->key() == Qt::Key_Up ? 1 : -1;
    if (event->modifiers() & Qt::ControlModifier) steps *= 10;
    stepBy(steps);
    event->accept();
}

}  // namespace rkMax
