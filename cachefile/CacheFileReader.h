#pragma once
// The input side of a cache file: items, strings and raw arrays read through a mapped file, and
// the header, mesh records and material records of the format (cachefile/CacheFileFormat.h).
// Nothing read is trusted: a count that the rest of the file cannot hold makes the item damaged,
// and Damage() then says why in words. Without an open file every read yields 0, -1, 0.0 or an
// empty string. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cachefile/MemMappedFile.h"
#include "host/Mesh.h"
#include "values/MaterialSet.h"

namespace korvane {

// One mesh record as read.
struct CacheFileRecord {
    int32_t index = 0;
    int64_t offset = 0, size = 0;  // where the record's bytes lie in the file
    std::unique_ptr<Mesh> mesh;
    MaterialSet materials;
    bool hasMaterials = false;  // the record had a material block
};

class CacheFileReader {
public:
    enum class Record { Read, NoGeometry, NoSubmaterial, UnknownProperty };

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
    int64_t Position() const;
    void Seek(int64_t position);

    // The seven magic bytes; empty when fewer are left.
    std::string ReadMagic();
    // Base path, entry count and entries; false when a count is damaged.
    bool ReadEntries(std::wstring& basePath, std::vector<std::wstring>& entries);
    // A mesh record's marker and index, and where it starts; false when the marker is missing.
    bool ReadRecordStart(CacheFileRecord& record);
    // The rest of the record: vertices, faces and the optional blocks. An int32 after the last
    // block that opens none of them is the next record's marker or the end of the chunk: it is
    // left unread. The record's size is set when it is read.
    Record ReadRecordBody(CacheFileRecord& record);

    // Why the last read of the header or of a record failed ("face count 9 is more than the file
    // holds").
    const std::string& Damage() const { return damage; }

private:
    bool Fail(const std::string& why);
    bool ReadCount(int32_t& count, int64_t elementBytes, const char* what);
    bool ReadNormals(Mesh& mesh);
    bool ReadChannels(Mesh& mesh);
    Record ReadMaterial(int32_t number, MaterialRecord& material);
    bool ReadTexture(int32_t code, TextureRecord& texture);

    std::unique_ptr<MemMappedFile> file;
    std::string damage;
};

}  // namespace korvane
