#pragma once
// Materials and texture maps. The scene issue fills these out; the object holds them as references.
#include "host/Reference.h"

class Texmap : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
};

class Mtl : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
};
