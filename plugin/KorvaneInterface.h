#pragma once
// The script functions every Korvane object carries (a mixin interface of the object).
#include "host/FPInterface.h"

constexpr Interface_ID KORVANE_INTERFACE_ID(0x5f902e45, 0x3bd4564d);

class KorvaneInterface : public FPMixinInterface {
public:
    Interface_ID GetID() override { return KORVANE_INTERFACE_ID; }
};
