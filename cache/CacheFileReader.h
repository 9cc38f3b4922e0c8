#pragma once
// The input side of a cache file: items, strings and raw arrays read through a mapped file, and
// the header, mesh records and material records of the format (cache/CacheFileFormat.h).
// Nothing read is trusted: a count that the rest of the file cannot hold makes the item damaged.
// Without an open file every read yields 0, -1, 0.0 or an empty string. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache/MemMappedFile.h"
#include "host/Mesh.h"
#include "values/MaterialSet.h"

class CacheFileReader {
public:
    enum class Record { Read, NoGeometry, NoSubmaterial, UnknownProperty };

    struct MeshRecord {
        int32_t index = 0;
        std::unique_ptr<Mesh> mesh;
        MaterialSet materials;
        bool hasMaterials = false;  // the record had a material block
    };

    bool Open(const std::wstring& path);
    void Close() { file.reset(); }
    bool IsOpen() const { return file != nullptr; }

    int32_t ReadInt();
    float ReadFloat();
    uint8_t ReadByte();
    // A counted UTF-16 string; none when the count is negative or larger than the rest of the file.
    std::optional<std::wstring> ReadString();
    // False (the position unchanged) when fewer than count bytes are left.
    bool ReadBytes(void* bytes, size_t count);
    // Bytes left after the position.
    int64_t Remaining() const;

    // The seven magic bytes; empty when fewer are left.
    std::string ReadMagic();
    // Base path, entry count and entries; false when a count is damaged.
    bool ReadEntries(std::wstring& basePath, std::vector<std::wstring>& entries);
    // One mesh record. An int32 after the record's last block that opens no block is left to
    // what follows.
    Record ReadMeshRecord(MeshRecord& record);

private:
    bool ReadCount(int32_t& count, int64_t elementBytes);
    bool ReadNormals(Mesh& mesh);
    bool ReadChannels(Mesh& mesh);
    Record ReadMaterial(MaterialRecord& material);
    bool ReadTexture(int32_t code, TextureRecord& texture);
    int64_t Position() const;
    void Rewind(int64_t position);

    std::unique_ptr<MemMappedFile> file;
};
