/*
 * Parses a cache file from front to back, turning its bytes into strings, meshes and materials.
 * The position in the mapped file carries over from call to call, so the order of calls is the
 * layout: ReadMagic, ReadInt for the version, ReadEntries, then ReadRecordStart and ReadRecordBody
 * on the same CacheFileRecord. Array lengths go through ReadCount, which compares them with the
 * bytes left before memory is sized by them. Optional parts are found by reading an int32 marker
 * and seeking back when it belongs to what follows.
 */
#include "cachefile/CacheFileReader.h"

#include "cachefile/CacheFileFormat.h"
#include "platform/Text.h"

namespace korvane {

bool CacheFileReader::Open(const std::wstring& path) {
    file = std::make_unique<MemMappedFile>();
    // On failure the object is dropped again, because IsOpen() and the read methods take a
    // non-null file to mean an open one.
    if (file->Open(path, MemMappedFile::OpenMode::ReadOnly)) return true;
    file.reset();
    return false;
}

int64_t CacheFileReader::Remaining() const {
    if (!file) return 0;
    const int64_t left = file->FileSize() - file->Position();
    // Seek can leave the position beyond the end of the file, so the difference may be negative.
    return left > 0 ? left : 0;
}

bool CacheFileReader::ReadBytes(void* bytes, size_t count) {
    if (count == 0) return true;
    // MemMappedFile::Read would hand over a shorter piece and advance past it. Testing the length
    // first makes the read all or nothing at the end of the file.
    if (!file || Remaining() < static_cast<int64_t>(count)) return false;
    return file->Read(bytes, count) == count;
}

// A stored -1 and a failed read look the same here. Callers that must tell them apart test
// Remaining() first, as ReadCount and ReadMaterial do.
int32_t CacheFileReader::ReadInt() {
    int32_t value = -1;
    return ReadBytes(&value, sizeof value) ? value : -1;
}

float CacheFileReader::ReadFloat() {
    float value = 0.0f;
    return ReadBytes(&value, sizeof value) ? value : 0.0f;
}

uint8_t CacheFileReader::ReadByte() {
    uint8_t value = 0;
    return ReadBytes(&value, sizeof value) ? value : 0;
}

int64_t CacheFileReader::Position() const {
    return file ? file->Position() : 0;
}

void CacheFileReader::Seek(int64_t position) {
    if (file) file->Seek(position, MemMappedFile::SeekOrigin::Begin);
}

// Returns false in every case so that a check can record its reason and leave in one statement.
// Nothing clears damage on success, so the text has meaning only right after a failure.
bool CacheFileReader::Fail(const std::string& why) {
    damage = why;
    return false;
}

// A count of elements of elementBytes each that the rest of the file can hold.
bool CacheFileReader::ReadCount(int32_t& count, int64_t elementBytes, const char* what) {
    if (Remaining() < 4) return Fail("the file ends early");
    count = ReadInt();
    if (count < 0) return Fail(std::string("negative ") + what + " count " + std::to_string(count));
    // The product is taken in 64 bits because a large int32 count times the element size would
    // overflow 32. With 100 bytes left and 12-byte elements, a count of 8 passes (96 bytes) and 9
    // fails (108).
    if (int64_t(count) * elementBytes > Remaining())
        return Fail(std::string(what) + " count " + std::to_string(count) +
                    " is more than the file holds");
    return true;
}

// A count of 0 gives an empty string, which is a valid value; nullopt is kept for a damaged count.
// The count is in UTF-16 units, so 5 means 10 bytes, with no terminator after them.
std::optional<std::wstring> CacheFileReader::ReadString() {
    int32_t count = 0;
    if (!ReadCount(count, sizeof(char16_t), "string")) return std::nullopt;
    std::u16string units(static_cast<size_t>(count), u'\0');
    ReadBytes(units.data(), units.size() * sizeof(char16_t));
    return platform::Utf16ToWide(units);
}

// The bytes are returned without comparing them with kCacheMagic, and a short file sets no damage
// text.
std::string CacheFileReader::ReadMagic() {
    std::string magic(kCacheMagic.size(), '\0');
    return ReadBytes(magic.data(), magic.size()) ? magic : std::string();
}

// Starts at the base path, so the version int must have been read already. The outputs stay
// untouched until the base path and the entry count have been read; a damaged entry later on
// leaves the ones before it in entries.
bool CacheFileReader::ReadEntries(std::wstring& basePath, std::vector<std::wstring>& entries) {
    auto base = ReadString();
    int32_t count = 0;
    if (!base || !ReadCount(count, 4, "entry")) return false;  // every entry is at least its count
    basePath = std::move(*base);
    entries.clear();
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto entry = ReadString();
        if (!entry) return false;
        entries.push_back(std::move(*entry));
    }
    return true;
}

bool CacheFileReader::ReadRecordStart(CacheFileRecord& record) {
    // Taken before the marker is read, so that the size worked out in ReadRecordBody covers the
    // marker and the index too.
    record.offset = Position();
    if (ReadInt() != kMeshRecord) return Fail("no mesh record marker");
    record.index = ReadInt();
    return true;
}

// Two counted arrays follow each other: the normals, then the faces that refer to them. Each array
// is sized in the mesh before its bytes are copied in.
bool CacheFileReader::ReadNormals(Mesh& mesh) {
    int32_t count = 0;
    if (!ReadCount(count, sizeof(Point3), "normal")) return false;
    MeshNormalSpec* normals = mesh.SpecifyNormals();
    normals->SetNumNormals(count);
    ReadBytes(normals->GetNormalArray(), size_t(count) * sizeof(Point3));
    if (!ReadCount(count, sizeof(MeshNormalFace), "normal face")) return false;
    normals->SetNumFaces(count);
    ReadBytes(normals->GetFaceArray(), size_t(count) * sizeof(MeshNormalFace));
    return true;
}

bool CacheFileReader::ReadChannels(Mesh& mesh) {
    int32_t channels = 0;
    if (!ReadCount(channels, 12, "channel"))
        return false;  // id, vertex count and face count at least
    // The mesh's faces must be in place by now, since each channel's face count is held against
    // this number.
    const int32_t faces = mesh.getNumFaces();
    bool seen[NUM_HIDDENMAPS + MAX_MESHMAPS] = {};
    for (int32_t i = 0; i < channels; ++i) {
        const int32_t c = ReadInt();
        const std::string name = "map channel " + std::to_string(c);
        if (c < -NUM_HIDDENMAPS || c >= MAX_MESHMAPS)
            return Fail(name + " (channels are " + std::to_string(-NUM_HIDDENMAPS) + " to " +
                        std::to_string(MAX_MESHMAPS - 1) + ")");
        // Channel ids may be negative, so they are shifted by NUM_HIDDENMAPS to index the array:
        // the lowest id lands on 0. The range check above has to come first.
        if (seen[c + NUM_HIDDENMAPS]) return Fail(name + " twice");
        seen[c + NUM_HIDDENMAPS] = true;
        int32_t verts = 0, mapFaces = 0;
        if (!ReadCount(verts, sizeof(UVVert), "map vertex")) return false;
        // Channel 0 is sized through the vertex colour calls, the others through the map calls.
        // Both must come before mapVerts(c) is used as a destination.
        if (c == 0) {
            mesh.setNumVertCol(verts, false);
        } else {
            mesh.setMapSupport(c, true);
            mesh.setNumMapVerts(c, verts, false);
        }
        ReadBytes(mesh.mapVerts(c), size_t(verts) * sizeof(UVVert));
        if (!ReadCount(mapFaces, sizeof(TVFace), "map face")) return false;
        // Every channel has one map face per mesh face.
        if (mapFaces != faces)
            return Fail("channel " + std::to_string(c) + " has " + std::to_string(mapFaces) +
                        " map faces for " + std::to_string(faces) + " faces");
        // Only channel 0 has its face count set here. For the others the copy below relies on the
        // mesh holding one map face per mesh face, which is why a different count is refused
        // first.
        if (c == 0) mesh.setNumVCFaces(mapFaces, false, 0);
        ReadBytes(mesh.mapFaces(c), size_t(mapFaces) * sizeof(TVFace));
    }
    return true;
}

bool CacheFileReader::ReadTexture(int32_t code, TextureRecord& texture) {
    texture = TextureRecord{};
    auto name = ReadString();
    if (!name) return false;
    texture.file = std::move(*name);
    texture.amount = ReadFloat();
    if (code == kTextureWithMapFlag) texture.mapFlag = ReadByte() != 0;
    // This flag takes no byte in the file; the property code alone says that it is set.
    if (code == kTextureWithUvFlag) texture.uvFlag = true;
    const int64_t next = Position();
    // The transform is optional and has no flag of its own, so the next int32 is read to find out.
    // If it is kMaterialEnd, say, the position goes back and ReadMaterial's loop reads it again.
    if (ReadInt() == kTextureTransform) {
        texture.uOffset = ReadFloat();
        texture.vOffset = ReadFloat();
        texture.uTiling = ReadFloat();
        texture.vTiling = ReadFloat();
    } else {
        Seek(next);  // the next property code or the material's end
    }
    return true;
}

CacheFileReader::Record CacheFileReader::ReadMaterial(int32_t number, MaterialRecord& material) {
    const std::string name = "material " + std::to_string(number);
    if (ReadInt() != kMaterialRecord) {
        Fail("no material record marker for " + name);
        return Record::NoSubmaterial;
    }
    // Properties that the file leaves out keep the defaults set here.
    material = MaterialRecord{};
    auto text = ReadString();
    if (!text) return Record::NoGeometry;
    material.name = std::move(*text);
    auto color = [this](Color& c) {
        c.r = ReadFloat();
        c.g = ReadFloat();
        c.b = ReadFloat();
    };
    // Properties may come in any order, and a repeated one replaces the earlier value. The loop
    // ends only at kMaterialEnd or on damage.
    for (;;) {
        if (Remaining() < 4) {
            Fail("the file ends early");
            return Record::NoGeometry;
        }
        const int32_t code = ReadInt();
        switch (code) {
            case kMaterialEnd:
                return Record::Read;
            case kPropColorA:
                color(material.colorA);
                break;
            case kPropColorB:
                color(material.colorB);
                break;
            case kPropColorC:
                color(material.colorC);
                break;
            case kPropValueB:
                material.valueB = ReadFloat();
                break;
            case kPropValueD:
                material.valueD = ReadFloat();
                break;
            case kPropValueA:
                material.valueA = ReadFloat();
                break;
            case kPropValueC:
                material.valueC = ReadFloat();
                break;
            default: {
                const TextureCode* entry = nullptr;
                for (const TextureCode& candidate : kTextureCodes)
                    if (candidate.code == code) entry = &candidate;
                // Properties carry no length, so an unknown one cannot be skipped: where the next
                // code starts is not known.
                if (!entry) {
                    Fail(name + " has the unknown property " + std::to_string(code));
                    return Record::UnknownProperty;
                }
                TextureRecord texture;
                if (!ReadTexture(code, texture)) return Record::NoGeometry;
                material.textures[entry->kind] = std::move(texture);
            }
        }
    }
}

// Continues where ReadRecordStart stopped and needs the offset it stored to work out the size. Any
// result other than Read can leave a partly filled mesh, with hasMaterials still false.
CacheFileReader::Record CacheFileReader::ReadRecordBody(CacheFileRecord& record) {
    record.mesh = std::make_unique<Mesh>();
    record.materials = MaterialSet{};
    record.hasMaterials = false;
    Mesh& mesh = *record.mesh;

    int32_t count = 0;
    if (!ReadCount(count, sizeof(Point3), "vertex")) return Record::NoGeometry;
    mesh.setNumVerts(count, false);
    ReadBytes(mesh.verts.data(), size_t(count) * sizeof(Point3));
    if (!ReadCount(count, sizeof(Face), "face")) return Record::NoGeometry;
    mesh.setNumFaces(count, false);
    ReadBytes(mesh.faces.data(), size_t(count) * sizeof(Face));

    // Something follows every record, if only the end of the chunk: a file cut here is damaged.
    auto next = [this](int64_t& at, int32_t& marker) {
        if (Remaining() < 4) return Fail("the file ends early");
        at = Position();
        marker = ReadInt();
        return true;
    };
    int64_t at = 0;
    int32_t marker = 0;
    if (!next(at, marker)) return Record::NoGeometry;
    // Each optional block, once read, is followed by a fetch of the next marker, so the tests
    // below see the first int32 not yet used. The blocks have a fixed order: normals, channels,
    // materials. A normal block after the channels would be taken for the end of the record.
    if (marker == kNormalBlock && (!ReadNormals(mesh) || !next(at, marker)))
        return Record::NoGeometry;
    if (marker == kChannelBlock && (!ReadChannels(mesh) || !next(at, marker)))
        return Record::NoGeometry;
    if (marker != kMaterialBlock) {
        Seek(at);  // no block: the int32 is the next record's marker or the end of the chunk
        // Measured to the marker, not past it: a record starting at 100 whose next marker lies at
        // 500 has size 400.
        record.size = at - record.offset;
        return Record::Read;
    }
    int32_t materials = 0;
    if (!ReadCount(materials, 12, "material"))
        return Record::NoGeometry;  // marker, name count, end at least
    record.materials.materials.resize(static_cast<size_t>(materials));
    for (int32_t m = 0; m < materials; ++m)
        if (const Record result = ReadMaterial(m, record.materials.materials[size_t(m)]);
            result != Record::Read)
            return result;
    // Set only after the last material has been read, and also for a block with a count of 0.
    record.hasMaterials = true;
    record.size = Position() - record.offset;
    return Record::Read;
}

}  // namespace korvane
