/*
 * Builds a cache file by appending a header and then mesh records, in the layout that
 * CacheFileReader parses. Open comes first, then WriteHeader, the WriteMeshRecord calls and Close;
 * nothing goes back to patch earlier bytes, so each count must be known before its items are
 * written. The items pass through WriteBytes, which notes a failure in a shared flag instead of
 * returning it, and Close reports the outcome. Material colours and texture transforms at their
 * default values are left out, as the reader starts from default records.
 */
#include "cachefile/CacheFileWriter.h"

#include "cachefile/CacheFileFormat.h"
#include "platform/FileMapping.h"
#include "platform/Text.h"

namespace korvane {

bool CacheFileWriter::Open(const std::wstring& path) {
    {
        // A mapping needs at least one byte.
        platform::File created =
            platform::File::Open(path, platform::FileAccess::ReadWrite, platform::FileCreation::OpenAlways);
        // Also cuts a longer existing file down to one byte. That byte is overwritten by the first
        // write, which starts at position 0.
        if (!created.IsOpen() || !created.SetPointer(1) || !created.SetEndOfFile()) return false;
    }
    file = std::make_unique<MemMappedFile>();
    failed = false;
    if (file->Open(path, MemMappedFile::OpenMode::ReadWrite)) return true;
    file.reset();
    return false;
}

bool CacheFileWriter::Close() {
    if (!file) return false;
    // The error has to be read before the reset destroys the object that holds it.
    const bool ok = !failed && file->Error() == MemMappedFile::kErrorNone;
    file.reset();  // cuts the file to the written length
    return ok;
}

void CacheFileWriter::WriteBytes(const void* bytes, size_t count) {
    if (count == 0) return;
    // The flag stays set until the next Open, so one lost write makes Close return false even if
    // later writes succeed.
    if (!file || file->Write(bytes, count) != count) failed = true;
}

void CacheFileWriter::WriteInt(int32_t value) { WriteBytes(&value, sizeof value); }
void CacheFileWriter::WriteFloat(float value) { WriteBytes(&value, sizeof value); }
void CacheFileWriter::WriteByte(uint8_t value) { WriteBytes(&value, sizeof value); }

void CacheFileWriter::WriteString(const std::wstring& text) {
    const std::u16string units = platform::WideToUtf16(text);
    // Counts UTF-16 units, not characters: a character stored as a surrogate pair counts as 2. A
    // text of three plain letters takes 4 + 6 = 10 bytes.
    WriteInt(static_cast<int32_t>(units.size()));
    WriteBytes(units.data(), units.size() * sizeof(char16_t));
}

void CacheFileWriter::WriteColor(const Color& color) {
    const float rgb[3] = {color.r, color.g, color.b};
    WriteBytes(rgb, sizeof rgb);
}

// The magic goes out without a length, so the reader must know its size; the strings carry their
// own counts.
void CacheFileWriter::WriteHeader(const std::wstring& basePath, const std::vector<std::wstring>& entries) {
    WriteBytes(kCacheMagic.data(), kCacheMagic.size());
    WriteInt(kCacheVersion);
    WriteString(basePath);
    WriteInt(static_cast<int32_t>(entries.size()));
    for (const std::wstring& entry : entries) WriteString(entry);
}

namespace {

// A channel gets a record when it has map vertices and one map face per mesh face.
bool HasChannelRecord(const Mesh& mesh, int channel) {
    // ReadChannels refuses a channel whose face count differs from the mesh's, so such a channel
    // must not be written.
    return mesh.mapSupport(channel) && mesh.getNumMapVerts(channel) > 0 &&
           mesh.getNumMapFaces(channel) == mesh.getNumFaces();
}

}  // namespace

void CacheFileWriter::WriteChannels(const Mesh& mesh) {
    // The block is written as soon as the mesh supports any channel, even if none qualifies for a
    // record. A mesh whose only channel has no map vertices gets a block with a count of 0.
    bool anyChannel = mesh.getNumVertCol() > 0;
    int32_t records = 0;
    for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c) {
        if (c != 0 && mesh.mapSupport(c)) anyChannel = true;
        if (HasChannelRecord(mesh, c)) ++records;
    }
    if (!anyChannel) return;
    WriteInt(kChannelBlock);
    WriteInt(records);  // exactly the records that follow
    auto writeChannel = [&](int c) {
        WriteInt(c);
        WriteInt(mesh.getNumMapVerts(c));
        WriteBytes(mesh.mapVerts(c), size_t(mesh.getNumMapVerts(c)) * sizeof(UVVert));
        WriteInt(mesh.getNumFaces());
        WriteBytes(mesh.mapFaces(c), size_t(mesh.getNumFaces()) * sizeof(TVFace));
    };
    // Both passes use HasChannelRecord, which keeps the count above equal to the records written.
    // Channel 0 goes first, then the others from the lowest id up.
    if (HasChannelRecord(mesh, 0)) writeChannel(0);
    for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c)
        if (c != 0 && HasChannelRecord(mesh, c)) writeChannel(c);
}

void CacheFileWriter::WriteMeshRecord(int32_t index, const Mesh& mesh, const MaterialSet* materials) {
    WriteInt(kMeshRecord);
    WriteInt(index);
    // The count comes from getNumVerts() and the bytes from verts.size(). The two must agree, or
    // the reader looks for the face count in the wrong place; the same holds for the faces.
    WriteInt(mesh.getNumVerts());
    WriteBytes(mesh.verts.data(), mesh.verts.size() * sizeof(Point3));
    WriteInt(mesh.getNumFaces());
    WriteBytes(mesh.faces.data(), mesh.faces.size() * sizeof(Face));

    const MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
    // Without normals or normal faces the block is left out altogether, marker included. It has to
    // precede the channels, because the reader tests for the blocks in that order.
    if (normals && normals->GetNumNormals() > 0 && normals->GetNumFaces() > 0) {
        WriteInt(kNormalBlock);
        WriteInt(normals->GetNumNormals());
        WriteBytes(normals->GetNormalArray(), size_t(normals->GetNumNormals()) * sizeof(Point3));
        WriteInt(normals->GetNumFaces());
        WriteBytes(normals->GetFaceArray(), size_t(normals->GetNumFaces()) * sizeof(MeshNormalFace));
    }
    WriteChannels(mesh);

    // Always a material block, so that a reader never takes the next record's marker for one.
    WriteInt(kMaterialBlock);
    // No set and an empty set give the same bytes, and both read back as an empty set with
    // hasMaterials true.
    if (!materials) {
        WriteInt(0);
        return;
    }
    WriteInt(static_cast<int32_t>(materials->materials.size()));
    for (const MaterialRecord& material : materials->materials) WriteMaterial(material);
}

void CacheFileWriter::WriteTexture(int32_t code, const TextureRecord& texture) {
    WriteInt(code);
    WriteString(texture.file);
    WriteFloat(texture.amount);
    if (code == kTextureWithMapFlag) WriteByte(texture.mapFlag ? 1 : 0);
    // A change in w alone also writes the block: with wTiling 2 and the rest at default, the file
    // gets 0, 0, 1, 1 and w reads back as its default.
    if (texture.uOffset != 0 || texture.vOffset != 0 || texture.wOffset != 0 || texture.uTiling != 1 ||
        texture.vTiling != 1 || texture.wTiling != 1) {
        WriteInt(kTextureTransform);  // w is compared but not stored
        WriteFloat(texture.uOffset);
        WriteFloat(texture.vOffset);
        WriteFloat(texture.uTiling);
        WriteFloat(texture.vTiling);
    }
}

void CacheFileWriter::WriteMaterial(const MaterialRecord& material) {
    const MaterialRecord defaults;
    WriteInt(kMaterialRecord);
    WriteString(material.name);
    auto color = [this](int32_t code, const Color& value) {
        WriteInt(code);
        WriteColor(value);
    };
    auto value = [this](int32_t code, float v) {
        WriteInt(code);
        WriteFloat(v);
    };
    if (material.colorA != defaults.colorA) color(kPropColorA, material.colorA);
    if (material.colorB != defaults.colorB) color(kPropColorB, material.colorB);
    if (material.colorC != defaults.colorC) {
        color(kPropColorC, material.colorC);
        // A valueB that was changed while colorC kept its default is therefore not stored and
        // reads back as the default.
        value(kPropValueB, material.valueB);  // stored with colorC only
    }
    if (material.valueD != defaults.valueD) value(kPropValueD, material.valueD);
    if (material.valueA != defaults.valueA) value(kPropValueA, material.valueA);
    if (material.valueC != defaults.valueC) value(kPropValueC, material.valueC);
    // The table turns a texture's kind into its property code; a kind that is not in the table is
    // not written.
    for (const auto& [kind, texture] : material.textures)
        for (const TextureCode& entry : kTextureCodes)
            if (entry.kind == kind) WriteTexture(entry.code, texture);
    // Needed even when no property was written, as the reader goes on until it meets this code. An
    // unnamed material with all defaults takes marker, name count and end, 4 + 4 + 4 = 12 bytes,
    // the minimum that ReadRecordBody uses to check the material count.
    WriteInt(kMaterialEnd);
}

}  // namespace korvane
