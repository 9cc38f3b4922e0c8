#pragma once
// The custom progress bar's control class "rkProgressCtrl".

// Registers the class; true when it is registered now or was already. On failure it says so
// in a message box first.
bool RegisterProgressControlClass();
