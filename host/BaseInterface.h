#pragma once
// The root of interfaces an object hands out by id (GetInterface).
#include "host/ClassId.h"

class BaseInterface {
public:
    virtual ~BaseInterface() = default;
    virtual Interface_ID GetID() { return Interface_ID(); }
};
