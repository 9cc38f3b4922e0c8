#pragma once
// The command line's face of the progress dialog: a bar on stderr (a plain line per step when
// stderr is not a terminal), Ctrl-C and SIGTERM as the Cancel button and as the stop of a single
// import, whose window has none. In quiet mode nothing is shown.

// Installs the face for this run and the program's interrupter as the host's program stop; quiet
// installs no face (modal work runs without output) and makes an interrupt the Escape key instead.
void InstallConsoleProgress(bool quiet);
