/*
 * Paints a progress bar by hand and offers it under a control class name. The setters store a
 * colour and a clamped fraction and ask for painting, and paintEvent derives the picture from
 * those two values. RegisterProgressCtrlWidget has to run before a dialog looks the class up, or
 * the lookup may find no factory.
 */
#include "apps/studio/ProgressCtrl.h"

#include <QPainter>

#include "host/ColorManager.h"
#include "host/WindowClassRegistry.h"
#include "host/qt/HostLook.h"

namespace {

QColor ManagerColor(int id) {
    return MaxSDK::FromColorRef(GetColorManager()->GetColor(id));
}

}  // namespace

ProgressCtrl::ProgressCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rkProgressCtrl"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

void ProgressCtrl::SetBarColor(uint32_t color) {
    barColor = color;
    update();
}

void ProgressCtrl::SetPosition(float fraction) {
    position = fraction > 1.0f ? 1.0f : (fraction < 0.0f ? 0.0f : fraction);
    // repaint draws before it returns, so the bar moves even while the main thread is busy and its
    // event loop is not running.
    repaint();
}

void ProgressCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The frame: right edge moved in by one pixel; top and left dark, right and bottom light.
    const int left = 0, top = 0, right = width() - 1, bottom = height();
    painter.fillRect(left, top, right - left, 1, ManagerColor(kColorShadow));
    painter.fillRect(left, top, 1, bottom - top, ManagerColor(kColorShadow));
    painter.fillRect(right - 1, top, 1, bottom - top, ManagerColor(kColorHilight));
    painter.fillRect(left, bottom - 1, right - left, 1, ManagerColor(kColorHilight));

    // QRect's corners are inclusive: a width of 100 gives x from 2 to 96, which is 95 pixels. At
    // position 0.5 the bar takes 47 of them and the window colour 48.
    const QRect inner(QPoint(2, 2), QPoint(width() - 3 - 1, height() - 2 - 1));
    const int filled = static_cast<int>(inner.width() * position);
    painter.fillRect(inner.left() + filled, inner.top(), inner.width() - filled, inner.height(),
                     ManagerColor(kColorWindow));
    painter.fillRect(inner.left(), inner.top(), filled, inner.height(),
                     MaxSDK::FromColorRef(barColor));
}

bool RegisterProgressCtrlWidget() {
    return RegisterControlClass(L"rkProgressCtrl", [](QWidget* parent) -> QWidget* {
               return new ProgressCtrl(parent);
           }) == RegisterClassResult::Registered;
}
