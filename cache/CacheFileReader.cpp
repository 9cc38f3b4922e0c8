/*
 * Decodes a binary cache file from front to back into strings, meshes and material records. Reads
 * share one position, that of the mapped file, so each call starts where the last one stopped and
 * items must be asked for in the order they are stored. Structures are built from ReadInt,
 * ReadFloat, ReadString and ReadCount, which all end in ReadBytes. Optional parts are recognised
 * by reading one int32 ahead and rewinding when it belongs to something else.
 */
#include "cache/CacheFileReader.h"

#include "cache/CacheFileFormat.h"
#include "platform/Text.h"

bool CacheFileReader::Open(const std::wstring& path) {
    // A file opened before is dropped first, so after a failed Open the reader has no file at all.
    file = std::make_unique<MemMappedFile>();
    if (file->Open(path, MemMappedFile::OpenMode::ReadOnly)) return true;
    file.reset();
    return false;
}

int64_t CacheFileReader::Remaining() const {
    if (!file) return 0;
    const int64_t left = file->FileSize() - file->Position();
    return left > 0 ? left : 0;
}

// The length is checked before the read, so a short file consumes nothing. A zero count succeeds
// even without a file, which lets empty strings and arrays pass.
bool CacheFileReader::ReadBytes(void* bytes, size_t count) {
    if (count == 0) return true;
    if (!file || Remaining() < static_cast<int64_t>(count)) return false;
    return file->Read(bytes, count) == count;
}

// A stored -1 looks the same as a failed read. Callers that must tell them apart check Remaining()
// first; the others rely on -1 matching no marker or property code.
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

int64_t CacheFileReader::Position() const { return file ? file->Position() : 0; }

void CacheFileReader::Rewind(int64_t position) {
    if (file) file->Seek(position, MemMappedFile::SeekOrigin::Begin);
}

// A count of elements of elementBytes each that the rest of the file can hold.
bool CacheFileReader::ReadCount(int32_t& count, int64_t elementBytes) {
    // On success the whole array is known to fit, so callers size their storage and ignore the
    // result of the ReadBytes that follows. With 100 bytes left after the count and 12-byte
    // elements, 8 passes (96 bytes) and 9 fails (108). The product is taken in 64 bits so that a
    // huge count cannot wrap.
    if (Remaining() < 4) return false;
    count = ReadInt();
    return count >= 0 && int64_t(count) * elementBytes <= Remaining();
}

std::optional<std::wstring> CacheFileReader::ReadString() {
    int32_t count = 0;
    // The count is in UTF-16 units, not bytes: a count of 3 takes 6 bytes after it. A count of 0
    // gives an empty string, not nullopt.
    if (!ReadCount(count, sizeof(char16_t))) return std::nullopt;
    std::u16string units(static_cast<size_t>(count), u'\0');
    ReadBytes(units.data(), units.size() * sizeof(char16_t));
    return platform::Utf16ToWide(units);
}

std::string CacheFileReader::ReadMagic() {
    std::string magic(kCacheMagic.size(), '\0');
    return ReadBytes(magic.data(), magic.size()) ? magic : std::string();
}

bool CacheFileReader::ReadEntries(std::wstring& basePath, std::vector<std::wstring>& entries) {
    auto base = ReadString();
    int32_t count = 0;
    if (!base || !ReadCount(count, 4)) return false;  // every entry is at least its count
    // Both outputs stay untouched until the base path and the count have been accepted; a damaged
    // entry later leaves the entries read before it in place.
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

bool CacheFileReader::ReadNormals(Mesh& mesh) {
    int32_t count = 0;
    if (!ReadCount(count, sizeof(Point3))) return false;
    MeshNormalSpec* normals = mesh.SpecifyNormals();
    normals->SetNumNormals(count);
    ReadBytes(normals->GetNormalArray(), size_t(count) * sizeof(Point3));
    if (!ReadCount(count, sizeof(MeshNormalFace))) return false;
    normals->SetNumFaces(count);
    ReadBytes(normals->GetFaceArray(), size_t(count) * sizeof(MeshNormalFace));
    return true;
}

bool CacheFileReader::ReadChannels(Mesh& mesh) {
    int32_t channels = 0;
    if (!ReadCount(channels, 12)) return false;  // id, vertex count and face count at least
    const int32_t faces = mesh.getNumFaces();
    for (int32_t i = 0; i < channels; ++i) {
        const int32_t c = ReadInt();
        int32_t verts = 0, mapFaces = 0;
        // The id is checked before it selects a channel; negative ids down to -NUM_HIDDENMAPS are
        // valid. A -1 from the end of the file may pass as an id, but the ReadCount after it then
        // fails.
        if (c < -NUM_HIDDENMAPS || c >= MAX_MESHMAPS || !ReadCount(verts, sizeof(UVVert))) return false;
        if (c == 0) {
            mesh.setNumVertCol(verts, false);
        } else {
            mesh.setMapSupport(c, true);
            mesh.setNumMapVerts(c, verts, false);
        }
        ReadBytes(mesh.mapVerts(c), size_t(verts) * sizeof(UVVert));
        // Every channel has one map face per mesh face.
        if (!ReadCount(mapFaces, sizeof(TVFace)) || mapFaces != faces) return false;
        // Only channel 0 has its faces sized here. For the others, the read below depends on
        // setMapSupport having made one map face per mesh face, so the mesh's own faces must be
        // set before its channels are read.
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
    if (code == kTextureWithUvFlag) texture.uvFlag = true;
    // The transform is optional and has no flag of its own. Its marker, 100, is neither a property
    // code nor kMaterialEnd, so one int32 decides.
    const int64_t next = Position();
    if (ReadInt() == kTextureTransform) {
        texture.uOffset = ReadFloat();
        texture.vOffset = ReadFloat();
        texture.uTiling = ReadFloat();
        texture.vTiling = ReadFloat();
    } else {
        Rewind(next);  // the next property code or the material's end
    }
    return true;
}

CacheFileReader::Record CacheFileReader::ReadMaterial(MaterialRecord& material) {
    if (ReadInt() != kMaterialRecord) return Record::NoSubmaterial;
    material = MaterialRecord{};
    auto name = ReadString();
    if (!name) return Record::NoGeometry;
    material.name = std::move(*name);
    auto color = [this](Color& c) {
        c.r = ReadFloat();
        c.g = ReadFloat();
        c.b = ReadFloat();
    };
    // Properties may come in any order, and a repeated one overwrites the earlier value. In a file
    // cut short ReadInt gives -1, which matches no code, so the loop ends with UnknownProperty.
    for (;;) {
        const int32_t code = ReadInt();
        switch (code) {
            case kMaterialEnd: return Record::Read;
            case kPropColorA: color(material.colorA); break;
            case kPropColorB: color(material.colorB); break;
            case kPropColorC: color(material.colorC); break;
            case kPropValueB: material.valueB = ReadFloat(); break;
            case kPropValueD: material.valueD = ReadFloat(); break;
            case kPropValueA: material.valueA = ReadFloat(); break;
            case kPropValueC: material.valueC = ReadFloat(); break;
            default: {
                const TextureCode* entry = nullptr;
                for (const TextureCode& candidate : kTextureCodes)
                    if (candidate.code == code) entry = &candidate;
                // A property's length follows from its code alone, so an unknown one cannot be
                // skipped.
                if (!entry) return Record::UnknownProperty;
                TextureRecord texture;
                if (!ReadTexture(code, texture)) return Record::NoGeometry;
                // Filed under the texture's kind, not its code: code 12 goes to kind 5.
                material.textures[entry->kind] = std::move(texture);
            }
        }
    }
}

CacheFileReader::Record CacheFileReader::ReadMeshRecord(MeshRecord& record) {
    // A different marker is consumed, not rewound, and leaves the record as it was. Any later
    // failure leaves it partly filled.
    if (ReadInt() != kMeshRecord) return Record::NoGeometry;
    record.index = ReadInt();
    record.mesh = std::make_unique<Mesh>();
    record.materials = MaterialSet{};
    record.hasMaterials = false;
    Mesh& mesh = *record.mesh;

    int32_t count = 0;
    if (!ReadCount(count, sizeof(Point3))) return Record::NoGeometry;
    mesh.setNumVerts(count, false);
    ReadBytes(mesh.verts.data(), size_t(count) * sizeof(Point3));
    if (!ReadCount(count, sizeof(Face))) return Record::NoGeometry;
    mesh.setNumFaces(count, false);
    ReadBytes(mesh.faces.data(), size_t(count) * sizeof(Face));

    // Something follows every record, if only the end of the chunk: a file cut here is damaged.
    if (Remaining() < 4) return Record::NoGeometry;
    // The blocks are optional but their order is fixed: normals, channels, materials. Each block
    // that is present reads the next marker, and next keeps that marker's position for the rewind.
    int64_t next = Position();
    int32_t marker = ReadInt();
    if (marker == kNormalBlock) {
        if (!ReadNormals(mesh) || Remaining() < 4) return Record::NoGeometry;
        next = Position();
        marker = ReadInt();
    }
    if (marker == kChannelBlock) {
        if (!ReadChannels(mesh) || Remaining() < 4) return Record::NoGeometry;
        next = Position();
        marker = ReadInt();
    }
    if (marker != kMaterialBlock) {
        Rewind(next);  // no block: the int32 belongs to what follows
        return Record::Read;
    }
    int32_t materials = 0;
    if (!ReadCount(materials, 12)) return Record::NoGeometry;  // marker, name count, end at least
    record.materials.materials.resize(static_cast<size_t>(materials));
    for (MaterialRecord& material : record.materials.materials)
        if (const Record result = ReadMaterial(material); result != Record::Read) return result;
    // Set only after every material was read; a block with a count of 0 sets it too.
    record.hasMaterials = true;
    return Record::Read;
}
