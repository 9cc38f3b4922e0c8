#pragma once
// The descriptor "fn" of the object's script functions, registered with the class descriptor on
// first use.
#include "api/KorvaneInterface.h"

FPInterfaceDesc& GetKorvaneInterfaceDesc();
