/*
 * Applies the Fusion style and a dark palette built from two colour manager entries, window and
 * text. The other backgrounds are shades of the window colour, so they follow it when it changes
 * before the call.
 */
#include "host/qt/HostLook.h"

#include <QApplication>
#include <QPalette>

namespace MaxSDK {

QColor FromColorRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

void ApplyHostLook() {
    IColorManager* colors = GetColorManager();
    const QColor window = FromColorRef(colors->GetColor(kColorWindow));
    const QColor text = FromColorRef(colors->GetColor(1));
    const QColor disabled(130, 130, 130);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette dark;
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    // The factors are percentages: darker(160) divides the brightness by 1.6, and lighter(130)
    // below multiplies it by 1.3.
    dark.setColor(QPalette::Base, window.darker(160));
    dark.setColor(QPalette::AlternateBase, window.darker(130));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window.lighter(130));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, window.darker(130));
    dark.setColor(QPalette::ToolTipText, text);
    // The calls above set a role for all colour groups, so the disabled colours must come after
    // them or be overwritten.
    dark.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    dark.setColor(QPalette::Disabled, QPalette::Text, disabled);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    QApplication::setPalette(dark);
}

}  // namespace MaxSDK
