#pragma once
// The host mesh's legacy display: shading it into a graphics window and picking its faces.
#include "host/GraphicsWindow.h"
#include "host/HitRegion.h"
#include "host/Mesh.h"

// Hit flags of hit tests.
constexpr int HIT_ABORTONHIT = 0x8;

// Draws mesh with gw's transform and the given material (may be none).
void RenderMesh(const Mesh& mesh, GraphicsWindow* gw, Mtl* material, int compFlags,
                int numMaterials);
// Tests the faces of mesh, projected through gw, against hr; returns how many faces were hit
// (at most one with abortOnHit).
int SelectMesh(const Mesh& mesh, GraphicsWindow* gw, const HitRegion* hr, bool abortOnHit,
               int numMaterials);
