// PLY bytes straight into the parser: any input imports or fails, never crashes or overruns.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "importers/ply/PlyReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    importers::ImportOptions options;
    importers::CallbackInterrupter progress(nullptr);
    Mesh mesh;
    ply::Read(file, mesh, options, progress);
    return 0;
}
