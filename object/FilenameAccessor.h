#pragma once
// Keeps the main rollup's file button in step when the file name is set from anywhere.
#include "host/ParamBlock2.h"

class FilenameAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

FilenameAccessor& GetFilenameAccessor();
