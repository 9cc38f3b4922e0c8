#pragma once
// What a material shows in a viewport or a preview: its diffuse (base) colour, and the image
// file of its diffuse texture when the material displays one. Materials without a base colour
// show the colour given. Main thread only.
#include <string>

#include "host/Mesh.h"
#include "host/Point3.h"

class Mtl;

struct DiffuseLook {
    Point3 color;
    std::wstring textureFile;  // empty: none shown
};

DiffuseLook DiffuseLookOf(Mtl* mtl, const Point3& fallback);
// The sub-material a face shows: a multi-material picks by the face's material id.
Mtl* FaceMaterial(Mtl* mtl, MtlID id);
