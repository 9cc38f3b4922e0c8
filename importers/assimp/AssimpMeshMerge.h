#pragma once
// All meshes of an Assimp scene as one host mesh: every mesh each node refers to, moved by the
// node's transform accumulated from the root (normals by its inverse transpose; a mirroring
// transform reverses the winding so faces keep facing out). Triangles only: points and lines
// are left out. Normals are specified when every mesh has them; UV set 0 becomes map channel 1
// and colour set 0 channel 0 when any mesh has them (the others' faces use one zero UV or one
// white colour). Face material ids are the meshes' material indices when withMaterials is set.
#include <string>

#include <assimp/scene.h>

#include "host/Mesh.h"
#include "importers/common/ImportOptions.h"
#include "importers/common/CallbackInterrupter.h"

namespace assimp {

// False (with error) on a scene too large for one mesh or an index outside its mesh, or when
// cancelled (error "cancelled"). Progress runs from fromPercent to toPercent.
bool MergeScene(const aiScene& scene, Mesh& mesh, const importers::ImportOptions& options, bool withMaterials,
                platform::Interrupter& progress, int fromPercent, int toPercent, std::string& error);

}  // namespace assimp
