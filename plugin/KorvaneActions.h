#pragma once
// The class's action interface "KorvaneAction": the one action "create" starts interactive
// creation of a Korvane, as a menu, toolbar button or shortcut bound to it would.
#include "host/FPInterface.h"

constexpr Interface_ID KORVANE_ACTIONS_ID(0x73886e67, 0x2cb27fce);

enum KorvaneActionId : FunctionID { kActionCreate = 0 };

class KorvaneActions : public FPStaticInterface {
public:
    KorvaneActions();

protected:
    // Id 0 runs "create" and reports FPS_OK; any other id is FPS_NO_SUCH_FUNCTION.
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* params) override;
};

// Created and registered with the class descriptor on first use.
KorvaneActions& GetKorvaneActions();
