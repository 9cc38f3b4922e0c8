/*
 * Both spin boxes replace Qt's handling of left and right presses with one shared pair of
 * templates, Press and Release, and pass the event to the Qt base class when these return false. A
 * left press records the value and the height of the press, and the matching release compares
 * against them to tell an untouched value from a changed one. The interactive flag links press,
 * move and release, and it is cleared before a value is restored or stepped.
 */
#include "host/qt/QmaxSpinBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace MaxSDK {
namespace {

// The text a spin box is sized by: a typical value with the box's decimals.
QSize TypicalSize(const QAbstractSpinBox& box, const QString& sample) {
    // Polishing first lets the style settle the font that is measured below.
    box.ensurePolished();
    const QFontMetrics metrics(box.font());
    QStyleOptionSpinBox option;
    // initFrom fills in only the general widget state, so the spin box's own button and frame
    // settings are copied by hand.
    option.initFrom(&box);
    option.buttonSymbols = box.buttonSymbols();
    option.frame = box.hasFrame();
    const QSize text(metrics.horizontalAdvance(sample) + 4, metrics.height());
    return box.style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, &box).expandedTo(QSize(0, 0));
}

// A press in the upper half of the box steps up, in the lower half down.
int ArrowSteps(const QWidget& box, int y) { return y < box.height() / 2 ? 1 : -1; }

// The press and release of both boxes; false where the Qt box handles the event itself.
template <class Box, class Value>
bool Press(Box& box, QMouseEvent* event, bool& interactive, Value& pressValue, int& pressY, Value reset) {
    if (event->button() == Qt::LeftButton) {
        interactive = true;
        pressValue = box.value();
        pressY = event->pos().y();
    } else if (event->button() == Qt::RightButton) {
        // With the left button held, a box pressed at 5 and now at 8 goes back to 5; with no
        // change running, it takes the reset value.
        const bool cancel = interactive;
        interactive = false;  // the change is over before the value goes back
        box.setValue(cancel ? pressValue : reset);
    } else {
        return false;
    }
    event->accept();
    return true;
}

template <class Box, class Value>
bool Release(Box& box, QMouseEvent* event, bool& interactive, Value pressValue, int pressY) {
    // After a right-button cancel the flag is already down, so the left release that follows does
    // not step.
    if (event->button() != Qt::LeftButton || !interactive) return false;
    interactive = false;
    // The direction comes from where the press began: in a box 20 high, 9 steps up and 10 steps
    // down.
    if (box.value() == pressValue) box.stepBy(ArrowSteps(box, pressY));
    event->accept();
    return true;
}

}  // namespace

QmaxSpinBox::QmaxSpinBox(QWidget* parent) : QSpinBox(parent) {}

void QmaxSpinBox::setResetValue(int value) {
    reset = value;
    resetSet = true;
}

QSize QmaxSpinBox::sizeHint() const { return TypicalSize(*this, QStringLiteral("-00000")); }
QSize QmaxSpinBox::minimumSizeHint() const { return TypicalSize(*this, QStringLiteral("000")); }

void QmaxSpinBox::mousePressEvent(QMouseEvent* event) {
    if (!Press(*this, event, interactive, pressValue, pressY, reset)) QSpinBox::mousePressEvent(event);
}

void QmaxSpinBox::mouseMoveEvent(QMouseEvent* event) {
    if (!interactive) QSpinBox::mouseMoveEvent(event);
}

void QmaxSpinBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!Release(*this, event, interactive, pressValue, pressY)) QSpinBox::mouseReleaseEvent(event);
}

QmaxDoubleSpinBox::QmaxDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

void QmaxDoubleSpinBox::setResetValue(double value) {
    reset = value;
    resetSet = true;
}

QSize QmaxDoubleSpinBox::sizeHint() const {
    return TypicalSize(*this, QStringLiteral("-0000.") + QString(decimals(), QLatin1Char('0')));
}
QSize QmaxDoubleSpinBox::minimumSizeHint() const { return TypicalSize(*this, QStringLiteral("00.0")); }

void QmaxDoubleSpinBox::mousePressEvent(QMouseEvent* event) {
    if (!Press(*this, event, interactive, pressValue, pressY, reset)) QDoubleSpinBox::mousePressEvent(event);
}

void QmaxDoubleSpinBox::mouseMoveEvent(QMouseEvent* event) {
    if (!interactive) QDoubleSpinBox::mouseMoveEvent(event);
}

void QmaxDoubleSpinBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!Release(*this, event, interactive, pressValue, pressY)) QDoubleSpinBox::mouseReleaseEvent(event);
}

}  // namespace MaxSDK
