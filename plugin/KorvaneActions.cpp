/*
 * Publishes one action, "create", in an action table tied to the Korvane class descriptor. The
 * constructor fills the table, and _dispatch_fn answers the action by running a MAXScript command
 * that starts the interactive creation.
 */
#include "plugin/KorvaneActions.h"

#include "host/MAXScript.h"
#include "object/KorvaneClassDesc.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"

KorvaneActions::KorvaneActions()
    : FPStaticInterface(KORVANE_ACTIONS_ID, L"KorvaneAction", kStrActionTable, &GetKorvaneClassDesc(), FP_ACTIONS) {
    // GetStringObject makes an owned copy, so the name does not depend on GetString's reused
    // buffers.
    actionTableName = GetStringObject(kStrActionTable);
    actionContext = 0;
    AppendAction({kActionCreate, L"create", 3, 0});
}

FPStatus KorvaneActions::_dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams*) {
    if (fid != kActionCreate) return FPS_NO_SUCH_FUNCTION;
    // The script's outcome is not passed on; the action reports FPS_OK once the call returns.
    ExecuteMAXScriptScript(L"StartObjectCreation Korvane", false, nullptr, true);
    return FPS_OK;
}

KorvaneActions& GetKorvaneActions() {
    static KorvaneActions actions;
    return actions;
}
