// Bytes under a frame's name, as bake --skip-existing reads them: whatever they hold, the check
// answers without reading past the file, and the writer's own files are the only ones it keeps.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CompleteMeshFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/complete_mesh_fuzz_" + std::to_string(::getpid());
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    IsCompleteMeshFile(path, MeshFileType::Obj);
    IsCompleteMeshFile(path, MeshFileType::Ply);
    return 0;
}
