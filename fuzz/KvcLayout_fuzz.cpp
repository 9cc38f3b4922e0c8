// Cache-file bytes as kvc merge reads them: a layout is found or refused, and every record it
// finds lies inside the input, in ascending index below the entry count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "KvcLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto layout = ParseKvcLayout(bytes, error);
    if (!layout) return 0;
    int32_t previous = -1;
    for (const auto& [index, record] : layout->records) {
        if (index <= previous || index >= layout->entryCount || record.data() < bytes.data() ||
            record.data() + record.size() > bytes.data() + bytes.size())
            __builtin_trap();
        previous = index;
    }
    return 0;
}
