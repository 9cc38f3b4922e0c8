// STL bytes straight into the parser, with and without welding (the first byte decides):
// any input imports or fails, never crashes or overruns.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "importers/stl/StlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool weld = data[0] & 1;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    importers::ImportOptions options;
    importers::CallbackInterrupter progress(nullptr);
    Mesh mesh;
    stl::Read(file, mesh, options, weld, progress);
    return 0;
}
