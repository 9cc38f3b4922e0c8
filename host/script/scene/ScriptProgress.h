#pragma once
// The progress of a long script in the host's progress window: progressStart "title" opens it
// (the command line draws it on a terminal's stderr, the studio as a dialog; a quiet host shows
// nothing), progressUpdate percent moves its bar and answers false once the user asked to stop
// (Ctrl-C, the window's Cancel), progressEnd() closes it.
#include "host/script/BuiltinSupport.h"

namespace mxs {

void AddProgressFunctions(BuiltinTable& table);
// Closes the window a script left open: its run has ended.
void EndScriptProgress();

}  // namespace mxs
