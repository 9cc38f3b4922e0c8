/*
 * Refreshes the file button of the owning Korvane object when its filename parameter is set, and
 * ignores other parameters and other kinds of owner.
 */
#include "object/FilenameAccessor.h"

#include "object/Korvane.h"
#include "api/ParamIds.h"

void FilenameAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) {
    if (id != kParamFilename) return;
    if (auto* korvane = dynamic_cast<Korvane*>(owner)) korvane->rollups.RefreshFileButton();
}

FilenameAccessor& GetFilenameAccessor() {
    static FilenameAccessor accessor;
    return accessor;
}
