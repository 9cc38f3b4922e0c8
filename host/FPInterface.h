#pragma once
// Function-published interfaces: objects and classes expose functions to scripts through them.
#include "host/BaseInterface.h"

class FPInterface : public BaseInterface {};
// An interface implemented by the object itself (found through GetInterface).
class FPMixinInterface : public FPInterface {};
// An interface of the class, not of an instance.
class FPStaticInterface : public FPInterface {};
