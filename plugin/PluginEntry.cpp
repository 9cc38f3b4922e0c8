// The library's entry points, exported by name for the host's plug-in loader.
#include <dlfcn.h>

#include "plugin/ProgressControlClass.h"
#include "host/PluginApi.h"
#include "host/Services.h"
#include "host/VertexNormalsControl.h"
#include "plugin/KorvaneActions.h"
#include "object/KorvaneClassDesc.h"
#include "object/KorvaneInterfaceDesc.h"
#include "object/ParamBlockDesc.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#ifdef KORVANE_WITH_ROLLUPS
#include "ui/RollupFactory.h"
#endif

namespace {

// Set by the first LibInitialize, so that the control class is registered once.
bool initialised = false;

// Process attach: remember the library's own instance, from which every string is loaded.
__attribute__((constructor)) void AttachProcess() {
    // dladdr on a function of this library yields the library's own load address. As a constructor
    // this runs while the library is being loaded, before the host can call an entry point; until
    // the instance is set, GetString returns null.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&AttachProcess), &info) && info.dli_fbase)
        SetResourceInstance(info.dli_fbase);
}

}  // namespace

KORVANE_EXPORT const wchar_t* LibDescription() { return GetString(kStrLibDescription); }

// Must agree with LibClassDesc, which answers index 0 only.
KORVANE_EXPORT int LibNumberClasses() { return 1; }

KORVANE_EXPORT ClassDesc* LibClassDesc(int i) {
    if (i != 0) return nullptr;
    // These calls are made for their effect: the interface descriptor and the action table are
    // local statics that come into being on first use, and here they do so before the host
    // receives the class.
    GetMainParamsDesc();
    GetKorvaneInterfaceDesc();
    GetKorvaneActions();
#ifdef KORVANE_WITH_ROLLUPS
    // Must come before the descriptor is handed out, so that the host gets it with its rollup
    // factory in place.
    GetKorvaneClassDesc().SetRollupFactory(&CreateKorvaneRollup);
#endif
    return &GetKorvaneClassDesc();
}

KORVANE_EXPORT unsigned long LibVersion() { return kHostApiVersion; }

KORVANE_EXPORT int LibInitialize() {
    if (initialised) return 1;
    // Set before the registration is tried, so a further call returns 1 without a second attempt
    // or a second message box.
    initialised = true;
    if (RegisterProgressControlClass()) return 1;
    // Two GetString results are in use at once, which works because each call takes a different
    // buffer of the ring.
    MessageBoxW(nullptr, GetString(kStrControlsFailed), GetString(kStrClassName), MB_ICONEXCLAMATION | MB_OK);
    return 0;
}

KORVANE_EXPORT int LibShutdown() { return 1; }

VertexNormalsControl::VertexNormalsControl() : mode(1) {}
