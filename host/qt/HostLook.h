#pragma once
// The host's dark interface: the Fusion style with a palette of the colour manager's colours, so
// that the rollups' texts (colour 1) stand on the backgrounds they were made for.
#include <QColor>

#include "host/ColorManager.h"

namespace MaxSDK {

// A colour reference (0x00BBGGRR) as a Qt colour.
QColor FromColorRef(COLORREF c);

// Call once the QApplication exists.
void ApplyHostLook();

}  // namespace MaxSDK
