#pragma once
// The Object File List (".ofl"): a text file naming one mesh file per line, each optionally with
// quarter turns and a scale:  path | turns | scale   ("frames\a0001.obj|+|2.54").
#include <string>
#include <string_view>
#include <vector>

#include "sequence/SequenceEntry.h"

namespace korvane {

// The entries of a list file's bytes (UTF-8; a leading byte-order mark is skipped), in file order.
// Relative paths are taken from listFolder (the list file's folder, no trailing separator); only
// lines whose extension is one of supportedExtensions (without dot, any case) count, and none is
// checked for existence. Lines longer than 1022 characters are handled in pieces of that length.
std::vector<SequenceEntry> ParseObjectFileList(
    std::string_view bytes, std::wstring_view listFolder,
    const std::vector<std::wstring>& supportedExtensions);

// The entries of the list file at listPath; none when it cannot be read.
std::vector<SequenceEntry> ReadObjectFileList(std::wstring_view listPath,
                                              const std::vector<std::wstring>& supportedExtensions);

}  // namespace korvane
