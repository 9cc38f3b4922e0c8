#include "host/qt/WheelNeedsFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace MaxSDK {
namespace {

class WheelFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->hasFocus()) return false;
        // Ignored, the event propagates to the parents: the scroll area scrolls.
        event->ignore();
        return true;
    }
};

WheelFilter& Filter() {
    static WheelFilter* filter = new WheelFilter;  // lives as long as the program
    return *filter;
}

void Guard(QWidget* widget) {
    // Without wheel focus, a wheel turn over the box does not give it the focus first.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(&Filter());
}

}  // namespace

void WheelNeedsFocus(QWidget& root) {
    for (QAbstractSpinBox* box : root.findChildren<QAbstractSpinBox*>()) Guard(box);
    for (QComboBox* box : root.findChildren<QComboBox*>()) Guard(box);
}

}  // namespace MaxSDK
