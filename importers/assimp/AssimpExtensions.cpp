/*
 * Splits Assimp's pattern list at the semicolons into bare extensions, dropping duplicates and the
 * formats left to other importers; Extensions does this on its first call and keeps the result.
 */
#include "importers/assimp/AssimpExtensions.h"

#include <assimp/Importer.hpp>

#include <algorithm>

#include "platform/Text.h"

namespace assimp {

namespace {

std::vector<std::wstring> Collect() {
    std::string list;  // "*.3ds;*.dae;..."
    Assimp::Importer().GetExtensionList(list);
    std::vector<std::wstring> extensions;
    size_t begin = 0;
    // For "*.3ds;*.dae" begin goes 0, 6, 12 and stops past the size of 11. An empty list gives one
    // empty pattern, which is skipped.
    while (begin <= list.size()) {
        const size_t end = std::min(list.find(';', begin), list.size());
        std::string_view pattern = std::string_view(list).substr(begin, end - begin);
        begin = end + 1;
        if (pattern.starts_with("*.")) pattern.remove_prefix(2);
        if (pattern.empty()) continue;
        const std::wstring ext = platform::ToLowerAscii(platform::Utf8ToWide(pattern));
        if (ext == L"obj" || ext == L"ply" || ext == L"stl") continue;
        if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) extensions.push_back(ext);
    }
    return extensions;
}

}  // namespace

const std::vector<std::wstring>& Extensions() {
    static const std::vector<std::wstring> extensions = Collect();
    return extensions;
}

}  // namespace assimp
