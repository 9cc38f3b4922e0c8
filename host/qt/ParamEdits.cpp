#include "host/qt/ParamEdits.h"

namespace MaxSDK {
namespace {

std::function<void(const ParamEdit&)>& Listener() {
    static std::function<void(const ParamEdit&)> listener;
    return listener;
}

}  // namespace

void SetParamEditListener(std::function<void(const ParamEdit&)> listener) {
    Listener() = std::move(listener);
}

void ReportParamEdit(const ParamEdit& edit) {
    if (Listener()) Listener()(edit);
}

}  // namespace MaxSDK
