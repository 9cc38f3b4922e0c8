#pragma once
// Paths named relative to the file that names them (material libraries, texture maps), in the
// host's Windows-style text where '/' and '\' both separate.
#include <string>
#include <string_view>

#include "platform/Path.h"

namespace importers {

// The folder part of a path with its trailing separator; empty for a bare file name. The one rule
// the sequence's paths follow too.
using platform::FolderOf;

// name as it stands when absolute ("/...", "\..." or a drive letter), else folder + name.
std::wstring InFolder(std::wstring_view folder, std::wstring_view name);

}  // namespace importers
