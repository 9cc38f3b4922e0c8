#pragma once
// Whether a file under a frame's name is a whole frame as WriteMeshFile writes it, told from its
// structure without reading the mesh: an OBJ begins with the writer's first line and ends with its
// end line; a PLY has the writer's header and exactly the length its counts give. A file another
// tool wrote, or one cut short while written in place, is not complete.
#include <string>

#include "MeshWriter.h"

bool IsCompleteMeshFile(const std::string& path, MeshFileType type);
