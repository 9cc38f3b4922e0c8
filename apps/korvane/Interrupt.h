#pragma once
// Ctrl-C (SIGINT) and SIGTERM interrupt long work: from the signal on, the program's interrupter
// is interrupted, and all the program's work asks it (the commands between their steps, scripts,
// and, as the host's program stop, the plug-in's imports; the progress display takes it for the
// Cancel button). In quiet mode, where no progress dialog has a Cancel button, an interrupt is the
// Escape key the caching and cache-file work look at.
#include "platform/Interrupter.h"

// Installs the handlers (once). A second signal while the first is pending ends the program at
// once, as users expect of a terminal program that does not react.
void InstallInterruptHandler();
// Interrupted while a signal is pending. Any thread.
platform::Interrupter& ProgramInterrupter();
void ClearInterrupt();
// The exit code of a program ended by the pending signal: 128 + its number (130 for Ctrl-C).
int InterruptExitCode();
