#pragma once
// The output side of a cache file: items, strings and raw arrays appended through a mapped file,
// and the header, mesh records and material records of the format (cachefile/CacheFileFormat.h).
// One thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cachefile/MemMappedFile.h"
#include "host/Mesh.h"
#include "values/MaterialSet.h"

namespace korvane {

class CacheFileWriter {
public:
    // Creates the file when it is missing, gives it exactly one byte and opens it for writing;
    // false when that cannot be done.
    bool Open(const std::wstring& path);
    // Cuts the file to what was written; true when every write reached the file.
    bool Close();
    bool IsOpen() const { return file != nullptr; }

    void WriteInt(int32_t value);
    void WriteFloat(float value);
    void WriteByte(uint8_t value);
    // The count of UTF-16 code units, then the units.
    void WriteString(const std::wstring& text);
    void WriteBytes(const void* bytes, size_t count);

    // Magic, version, base path, entry count and the stored entries.
    void WriteHeader(const std::wstring& basePath, const std::vector<std::wstring>& entries);
    // Whether a mesh gets a record: one without vertices is not written.
    static bool HasRecord(const Mesh& mesh) { return mesh.getNumVerts() > 0; }
    // One mesh record; materials none writes an empty material block.
    void WriteMeshRecord(int32_t index, const Mesh& mesh, const MaterialSet* materials);
    void WriteMaterial(const MaterialRecord& material);

private:
    void WriteColor(const Color& color);
    void WriteChannels(const Mesh& mesh);
    void WriteTexture(int32_t code, const TextureRecord& texture);

    std::unique_ptr<MemMappedFile> file;
    bool failed = false;
};

}  // namespace korvane
