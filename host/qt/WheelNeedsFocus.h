#pragma once
// Keeps the wheel for scrolling: a spin box or combo box inside root takes wheel events only
// while it has the keyboard focus (clicked or tabbed into); otherwise the event goes on to the
// widgets around it, so a scroll area scrolls instead of a value changing under the pointer.
// Main thread only.
class QWidget;

namespace MaxSDK {

// Applies to every spin box and combo box inside root now; call again for widgets added later.
void WheelNeedsFocus(QWidget& root);

}  // namespace MaxSDK
