/*
 * Takes the interface scale from a positive override, otherwise from a screen's logical dots per
 * inch over 96.
 */
#include "host/qt/UIScale.h"

#include <QGuiApplication>
#include <QScreen>

namespace MaxSDK {
namespace {
double scaleOverride = 0.0;
}

double GetUIScaleFactor(int screen) {
    if (scaleOverride > 0.0) return scaleOverride;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // An index outside the list means the primary screen; without one, the scale is 1.0.
    QScreen* chosen = screen >= 0 && screen < screens.size() ? screens[screen] : QGuiApplication::primaryScreen();
    return chosen ? chosen->logicalDotsPerInch() / 96.0 : 1.0;
}

void SetUIScaleFactorOverride(double scale) { scaleOverride = scale; }

}  // namespace MaxSDK
