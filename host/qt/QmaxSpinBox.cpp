#include "host/qt/QmaxSpinBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace MaxSDK {
namespace {

// The text a spin box is sized by: a typical value with the box's decimals.
QSize TypicalSize(const QAbstractSpinBox& box, const QString& sample) {
    box.ensurePolished();
    const QFontMetrics metrics(box.font());
    QStyleOptionSpinBox option;
    option.initFrom(&box);
    option.buttonSymbols = box.buttonSymbols();
    option.frame = box.hasFrame();
    const QSize text(metrics.horizontalAdvance(sample) + 4, metrics.height());
    return box.style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, &box).expandedTo(QSize(0, 0));
}

// A press in the upper half of the box steps up, in the lower half down.
int ArrowSteps(const QWidget& box, int y) { return y < box.height() / 2 ? 1 : -1; }

}  // namespace

QmaxSpinBox::QmaxSpinBox(QWidget* parent) : QSpinBox(parent) {}

void QmaxSpinBox::setResetValue(int value) {
    reset = value;
    resetSet = true;
}

QSize QmaxSpinBox::sizeHint() const { return TypicalSize(*this, QStringLiteral("-00000")); }
QSize QmaxSpinBox::minimumSizeHint() const { return TypicalSize(*this, QStringLiteral("000")); }

void QmaxSpinBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        interactive = true;
        pressValue = value();
        pressY = event->pos().y();
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        if (interactive) {
            interactive = false;
            setValue(pressValue);
        } else {
            setValue(reset);
        }
        event->accept();
    } else {
        QSpinBox::mousePressEvent(event);
    }
}

void QmaxSpinBox::mouseMoveEvent(QMouseEvent* event) {
    if (!interactive) QSpinBox::mouseMoveEvent(event);
}

void QmaxSpinBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && interactive) {
        interactive = false;
        if (value() == pressValue) stepBy(ArrowSteps(*this, pressY));
        event->accept();
        return;
    }
    QSpinBox::mouseReleaseEvent(event);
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
    if (event->button() == Qt::LeftButton) {
        interactive = true;
        pressValue = value();
        pressY = event->pos().y();
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        if (interactive) {
            interactive = false;
            setValue(pressValue);
        } else {
            setValue(reset);
        }
        event->accept();
    } else {
        QDoubleSpinBox::mousePressEvent(event);
    }
}

void QmaxDoubleSpinBox::mouseMoveEvent(QMouseEvent* event) {
    if (!interactive) QDoubleSpinBox::mouseMoveEvent(event);
}

void QmaxDoubleSpinBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && interactive) {
        interactive = false;
        if (value() == pressValue) stepBy(ArrowSteps(*this, pressY));
        event->accept();
        return;
    }
    QDoubleSpinBox::mouseReleaseEvent(event);
}


}  // namespace MaxSDK
