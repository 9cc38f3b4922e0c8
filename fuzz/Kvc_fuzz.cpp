// Cache-file bytes as every reader of the format reads them (kvc info, verify, merge and the
// plug-in's load): whatever they hold, the scan reads no more than the file and finds either a
// sound file or one damage, with the records before it handed out sound and counted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cachefile/CacheFileCheck.h"
#include "cachefile/ScanCacheFile.h"
#include "platform/Text.h"

using korvane::CacheFileRecord;
using korvane::CacheFileScan;
using korvane::CacheFileScanOptions;
using korvane::RecordProblem;
using korvane::ScanCacheFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/kvc_fuzz_" + std::to_string(::getpid()) + ".kvc";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    int32_t handed = 0, previous = -1;
    CacheFileScanOptions options;
    options.warnings = true;
    options.record = [&](CacheFileRecord& record) {
        const Mesh& mesh = *record.mesh;
        if (record.index <= previous || record.offset < 0 ||
            record.offset + record.size > int64_t(size) ||
            !RecordProblem(mesh, record.materials).empty())
            __builtin_trap();
        for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c)
            if (mesh.mapSupport(c) && mesh.getNumMapFaces(c) != mesh.getNumFaces())
                __builtin_trap();
        previous = record.index;
        ++handed;
    };
    const CacheFileScan scan = ScanCacheFile(platform::Utf8ToWide(path), options);
    if (handed != scan.soundRecords || scan.soundRecords > scan.announced) __builtin_trap();
    if (scan.Sound() && scan.soundRecords != scan.announced) __builtin_trap();
    return 0;
}
