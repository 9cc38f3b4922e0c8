/*
 * Lays out registered controls from the rectangles they had at registration. Initialize comes
 * first, because it sets the dialog that SetControlInfo searches and drops earlier registrations.
 */
#include "apps/studio/DialogResizer.h"

#include <QVariant>
#include <QWidget>

QWidget* GetDlgItem(QWidget* dialog, int controlId) {
    if (!dialog) return nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (child->property("controlId").toInt() == controlId) return child;
    return nullptr;
}

void DialogResizer::Initialize(QWidget* d) {
    dialog = d;
    designSize = d ? d->size() : QSize();
    controls.clear();
}

void DialogResizer::SetControlInfo(int controlId, int anchor, int sizeFlags) {
    QWidget* widget = GetDlgItem(dialog, controlId);
    if (!widget) return;
    controls[controlId] = {widget, widget->geometry(), anchor, sizeFlags};
}

void DialogResizer::Process_WM_SIZE(const QSize& size) {
    const int dx = size.width() - designSize.width();
    for (auto& [id, control] : controls) {
        if (!control.widget) continue;
        // Starting from the design rectangle keeps repeated resizes from adding up. With a design
        // width of 400 and a new width of 460, dx is 60: a control locked to the right at x 300
        // goes to 360, while one that grows keeps its x whatever its anchor.
        QRect r = control.design;
        if (control.sizeFlags & kWidthChangesWithDialog)
            r.setWidth(r.width() + dx);
        else if (control.anchor == kLockToRight)
            r.translate(dx, 0);
        // Keep the bar's own height: the dialog sets it by the interface scale.
        r.setHeight(control.widget->height());
        control.widget->setGeometry(r);
    }
}
