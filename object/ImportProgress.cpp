// The object's own progress window around one import. The command-line host shows no window
// for a single import; its progress bar is for long work.
#include "object/Korvane.h"

void Korvane::ShowImportProgress(int) {}
void Korvane::EndProgressDialog() { progressDialog = nullptr; }
