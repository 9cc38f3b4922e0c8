#include "plugin/ProgressControlClass.h"

#include "host/WindowClassRegistry.h"

bool RegisterProgressControlClass() {
    // The studio's widget factory is installed with the progress dialog.
    const RegisterClassResult result = RegisterControlClass(L"rkProgressCtrl", ControlFactory());
    return result != RegisterClassResult::Failed;
}
