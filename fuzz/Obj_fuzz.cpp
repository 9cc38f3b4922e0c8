// OBJ text straight into the parser: any input imports or fails, never crashes or overruns.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "importers/obj/ObjReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    importers::ImportOptions options;
    importers::CallbackInterrupter progress(nullptr);
    importers::ObjReader reader(text, options);
    if (!reader.Scan(progress)) return 0;
    Mesh mesh;
    reader.Read(mesh, {"a", "b"}, progress);
    return 0;
}
