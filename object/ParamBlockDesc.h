#pragma once
// The descriptor of the object's parameter block "MainParams": each parameter's type, default,
// range and label, registered with the class descriptor on first use.
#include "api/ParamIds.h"

ParamBlockDesc2& GetMainParamsDesc();
