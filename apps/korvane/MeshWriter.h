#pragma once
// Writes a host mesh as OBJ (text) or PLY (binary little-endian): positions, specified normals,
// UVs (map channel 1) and vertex colours (channel 0). Attributes with their own indexing are
// written per face corner where the format needs one index per corner. Floats are written in the
// shortest text that reads back to the same float. A file appears under its name only complete.
// Both formats are written Y up, their usual convention: the host's Z-up (x, y, z) is written as
// (x, z, -y), which an importer's default Y-up turn reads back bit for bit.
#include <string>

#include "host/Mesh.h"
#include "platform/Interrupter.h"

enum class MeshFileType { Obj, Ply };

// The first and last lines of every OBJ file written here. They name the axis: files of earlier
// versions, written Z up, say only "written by korvane", so a resumed bake does not keep them.
inline constexpr const char* kObjFirstLine = "# written by korvane, Y up\n";
inline constexpr const char* kObjEndLine = "# end of file written by korvane\n";
inline constexpr const char* kPlyFirstLines =
    "ply\nformat binary_little_endian 1.0\ncomment written by korvane, Y up\n";

// The type for a path's extension (.obj or .ply, any case); none for others.
bool MeshFileTypeFor(const std::string& path, MeshFileType& type);

enum class MeshWriteResult { Written, Failed, Stopped };

// Failed with a reason in error when the file cannot be written completely. stop is asked after
// each megabyte: once it was interrupted the write is abandoned (Stopped), the temporary file
// removed and nothing created or replaced under path.
MeshWriteResult WriteMeshFile(const Mesh& mesh, const std::string& path, MeshFileType type,
                              std::string& error, platform::Interrupter& stop);
