/*
 * Moves a window so that its centre meets the centre of the parent's frame or, without a parent,
 * of the primary screen's available area.
 */
#include "apps/studio/CenterWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CenterWindow(QWidget* window, QWidget* parent) {
    if (!window) return;
    QRect area;
    if (parent)
        area = parent->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect r = window->geometry();
    r.moveCenter(area.center());
    window->move(r.topLeft());
}
