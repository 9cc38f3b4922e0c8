#pragma once
// Ctrl-C (SIGINT) and SIGTERM ask long work to stop; the work checks between its steps and ends
// cleanly. In quiet mode, where no progress dialog has a Cancel button, an interrupt is the
// Escape key the caching and cache-file work look at.

// Installs the handlers (once). A second signal while the first is pending ends the program at
// once, as users expect of a terminal program that does not react.
void InstallInterruptHandler();
bool Interrupted();
void ClearInterrupt();
// The exit code of a program ended by the pending signal: 128 + its number (130 for Ctrl-C).
int InterruptExitCode();
