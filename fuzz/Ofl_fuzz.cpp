// Object file list bytes: whatever they hold, the reader returns entries no longer than a path.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sequence/ObjectFileList.h"
#include "sequence/PathText.h"

using korvane::kMaxPathLength;
using korvane::ParseObjectFileList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the list file's folder.
    static const std::wstring_view kFolders[] = {L"C:\\lists", L"/data/lists", L"", L"C:"};
    const std::wstring_view folder = kFolders[data[0] % 4];
    static const std::vector<std::wstring> kExtensions = {L"obj", L"PLY", L"stl", L"obj"};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const auto& entry : ParseObjectFileList(bytes, folder, kExtensions))
        if (entry.path.empty() || entry.path.size() > kMaxPathLength) __builtin_trap();
    return 0;
}
