/*
 * Keeps one listener for edits and one for other changes, and passes each report straight on;
 * installing a listener replaces the earlier one, and a report with none installed is dropped.
 */
#include "host/qt/ParamEdits.h"

namespace MaxSDK {
namespace {

// Built on first use, so it is ready even for a caller in static initialisation.
std::function<void(const ParamEdit&)>& Listener() {
    static std::function<void(const ParamEdit&)> listener;
    return listener;
}

std::function<void(IParamBlock2*, ParamID)>& ChangeListener() {
    static std::function<void(IParamBlock2*, ParamID)> listener;
    return listener;
}

}  // namespace

void SetParamEditListener(std::function<void(const ParamEdit&)> listener) {
    Listener() = std::move(listener);
}

void ReportParamEdit(const ParamEdit& edit) {
    if (Listener()) Listener()(edit);
}

void SetParamChangeListener(std::function<void(IParamBlock2*, ParamID)> listener) {
    ChangeListener() = std::move(listener);
}

void ReportParamChange(IParamBlock2* block, ParamID id) {
    if (ChangeListener()) ChangeListener()(block, id);
}

}  // namespace MaxSDK
