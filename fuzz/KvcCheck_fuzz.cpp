// Cache-file bytes: whatever they hold, the check reads no more than the file and finds either a
// sound file or one damage, with the records before it counted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "apps/korvane/KvcCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/kvccheck_fuzz_" + std::to_string(::getpid()) + ".kvc";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    const KvcCheck check = CheckKvcFile(path);
    if (check.soundRecords > check.announced && check.announced >= 0) __builtin_trap();
    if (check.damage.empty() && check.soundRecords != check.announced) __builtin_trap();
    return 0;
}
