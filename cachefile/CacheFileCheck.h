#pragma once
// What every reader of a cache file refuses beyond its structure: names this platform cannot
// hold, and faces that name what their arrays do not hold (a build would read past them). Values
// that are not finite numbers are worth a warning, not a refusal.
#include <string>
#include <string_view>
#include <vector>

#include "host/Mesh.h"
#include "values/MaterialSet.h"

namespace korvane {

// Why a stored name (base path, entry, texture file) cannot name a file here; empty when it can.
// Only NUL is refused: "/" and "\" separate folders in stored names, and every other character
// may stand in a file name on this platform.
std::string NameProblem(std::wstring_view name);

// The first face, normal face or map face that names past its array, or a texture file that
// cannot be named; empty when the record is sound.
std::string RecordProblem(const Mesh& mesh, const MaterialSet& materials);

// One line per kind of array that holds values which are not finite numbers.
void AddNotFiniteWarnings(const Mesh& mesh, const MaterialSet& materials, const std::string& prefix,
                          std::vector<std::string>& warnings);

}  // namespace korvane
