// Cache-file bytes: whatever they hold, the reader reads records that fit the file or stops.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cache/CacheFileReader.h"
#include "platform/Text.h"

// The calls follow the order of the file, since each reads on from where the last stopped. The
// results of ReadMagic and the first ReadInt are ignored, so a damaged header does not keep the
// input from the code behind it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/kvc_fuzz_" + std::to_string(::getpid()) + ".kvc";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    CacheFileReader reader;
    if (!reader.Open(platform::Utf8ToWide(path))) return 0;
    reader.ReadMagic();
    reader.ReadInt();
    std::wstring base;
    std::vector<std::wstring> entries;
    if (!reader.ReadEntries(base, entries)) return 0;
    reader.ReadInt();
    const int32_t count = reader.ReadInt();
    // A huge count does no harm, as the first record not read ends the loop; a negative one skips
    // it.
    for (int32_t i = 0; i < count; ++i) {
        CacheFileReader::MeshRecord record;
        if (reader.ReadMeshRecord(record) != CacheFileReader::Record::Read) break;
        const Mesh& mesh = *record.mesh;
        // Hidden maps have negative channel numbers, so the check starts below zero.
        for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c)
            if (mesh.mapSupport(c) && mesh.getNumMapFaces(c) != mesh.getNumFaces()) __builtin_trap();
    }
    return 0;
}
