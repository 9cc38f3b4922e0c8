// The object's modeless progress window around one import.
#include "object/OperationProgress.h"
#include "object/Korvane.h"

void Korvane::ShowImportProgress(int percent) { UpdateProgress(*this, percent); }

void Korvane::EndProgressDialog() {
    importDialog.reset();  // its end clears progressDialog
    progressDialog = nullptr;
}
