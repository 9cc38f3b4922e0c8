#pragma once
// Ctrl-C asks long work to stop; the work checks between its steps and ends cleanly.

// Installs the SIGINT handler (once). A second Ctrl-C while the first is pending ends the
// program at once, as users expect of a terminal program that does not react.
void InstallInterruptHandler();
bool Interrupted();
void ClearInterrupt();
