#pragma once
// The file extensions Assimp reads, lower case without the dot, in Assimp's order, less the
// ones Korvane's own importers read faster (obj, ply, stl). Built once, shared, never changed.
#include <string>
#include <vector>

namespace assimp {

const std::vector<std::wstring>& Extensions();

}  // namespace assimp
