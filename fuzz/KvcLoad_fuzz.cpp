// Cache-file bytes loaded into a mesh cache as the plug-in's LoadCache loads them: whatever they
// hold, the load keeps only sound records, in ascending index within the entries it reports.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cache/LoadMeshCache.h"
#include "platform/Text.h"

using korvane::LoadMeshCache;
using korvane::MeshCache;
using korvane::MeshCacheLoad;

namespace {

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/kvcload_fuzz_" + std::to_string(::getpid()) + ".kvc";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    MeshCache cache;
    platform::CriticalSection lock;
    platform::Interrupter nobody;  // the null interrupter
    const MeshCacheLoad read =
        LoadMeshCache(platform::Utf8ToWide(path), cache, lock, nobody, nullptr);
    if (!read.listRead && cache.Count() > 0) __builtin_trap();
    for (const auto& [index, mesh] : cache.Meshes())
        if (index >= read.entries.size() || mesh->getNumFaces() < 0) __builtin_trap();
    return 0;
}
