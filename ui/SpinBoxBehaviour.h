#pragma once
// What the maker's two spin boxes do alike on top of the host's spin box Base: Return and Enter
// commit nothing on their own, a left press starts a drag, the drag steps the value with the
// cursor wrapping at the screen's edges, a right click restores or zeroes it, the wheel and the
// arrow keys step. Main thread only.
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>
#include <cmath>

#include "ui/SpinDrag.h"

namespace rkMax {

template <class Base, class Value>
class SpinBoxBehaviour : public Base {
public:
    // Swallows Return and Enter, so they commit nothing on their own.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }

protected:
    // typeName is the Qt class a style sheet names ("QSpinBox").
    SpinBoxBehaviour(QWidget* parent, const char* typeName)
        : Base(parent),
          normalWeight(QStringLiteral("%1 { font-weight: normal; }").arg(QLatin1String(typeName))) {
        this->lineEdit()->installEventFilter(this);
    }

    // Steps for a drag of pixels upward since the anchor.
    virtual int DragSteps(double pixels) const = 0;
    // What follows once a right click has set the value.
    virtual void RightClicked(QMouseEvent* event) = 0;

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            this->setValue(this->isInteractive() ? drag.startValue : drag.zeroValue);
            RightClicked(event);
            return;
        }
        if (event->button() == Qt::LeftButton) {
            drag.startValue = this->value();
            drag.anchorX = std::round(event->screenPos().x());
            drag.anchorY = std::round(event->screenPos().y());
        }
        Base::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!this->isInteractive()) {
            Base::mouseMoveEvent(event);
            return;
        }
        // Setting a style sheet repolishes the box: only when it is not this one yet.
        if (this->styleSheet() != normalWeight) this->setStyleSheet(normalWeight);
        DragStep(*this, drag, *event, [this](double pixels) { return DragSteps(pixels); });
    }

    void wheelEvent(QWheelEvent* event) override {
        this->stepBy(WheelSteps(*event));
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (!KeyStep(*this, *event)) Base::keyPressEvent(event);
    }

    // Base's own handling of a press, for RightClicked.
    void BasePress(QMouseEvent* event) { Base::mousePressEvent(event); }

private:
    const QString normalWeight;
    DragState<Value> drag;
};

}  // namespace rkMax
