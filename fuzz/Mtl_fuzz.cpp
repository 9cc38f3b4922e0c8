// MTL text straight into the material reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "importers/obj/MtlReader.h"

// The folder is fixed and the results are dropped; only the reader's way through the text is
// exercised.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<MaterialRecord> materials;
    std::vector<std::string> names;
    importers::ReadMtl(std::string_view(reinterpret_cast<const char*>(data), size), L"/f/", materials, names);
    return 0;
}
