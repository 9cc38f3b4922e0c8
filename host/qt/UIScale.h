#pragma once
// The host's user-interface scale: 1.0 at 96 dots per inch, 1.5 at 144.

namespace MaxSDK {

// The scale of screen index screen (-1: the primary screen), or the override when one is set.
double GetUIScaleFactor(int screen = -1);
// Tests and the studio's settings set a fixed scale; 0 returns to the screens' own.
void SetUIScaleFactorOverride(double scale);

}  // namespace MaxSDK
