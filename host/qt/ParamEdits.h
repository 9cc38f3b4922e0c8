#pragma once
// A parameter changed through a rollup's widget, for the host program's undo: the block, the
// parameter, the time written and the value before and after (the widgets bind whole numbers and
// floats only). A spin box being dragged sends one edit per step, each marked continuing. Main
// thread only.
#include <functional>

#include "host/ParamBlock2.h"

namespace MaxSDK {

struct ParamEdit {
    IParamBlock2* block;
    ParamID id;
    TimeValue t;
    bool isFloat;
    float floatBefore, floatAfter;
    int intBefore, intAfter;
    bool continuing;  // part of one drag of a spin box
};

// Who hears of the edits (none: nobody).
void SetParamEditListener(std::function<void(const ParamEdit&)> listener);
void ReportParamEdit(const ParamEdit& edit);

// Who hears that a parameter shown in a rollup changed by other means than its widget (the
// object itself, a script, an undo): no edit to undo, but a change of the scene.
void SetParamChangeListener(std::function<void(IParamBlock2*, ParamID)> listener);
void ReportParamChange(IParamBlock2* block, ParamID id);

}  // namespace MaxSDK
