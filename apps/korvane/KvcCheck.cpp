/*
 * Reads a cache file once from front to back, stops at the first damage and collects warnings on
 * the way. CheckKvcFile opens the file and runs Check, which pulls its values through Reader;
 * Reader compares lengths with the bytes left before it reads or allocates. Damage is thrown where
 * it is found and caught in CheckKvcFile, so the reading code needs no error returns. The result
 * is filled while reading and still tells how many records were whole when a later one is damaged.
 */
#include "KvcCheck.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "CountText.h"
#include "platform/AtomicFile.h"

namespace {

constexpr int32_t kCacheChunk = 0xFF, kCacheChunkEnd = 0x770000FF, kCacheFileEnd = 0x77777777;
// 0xFF000000 does not fit a positive int32_t, so it is converted to the negative value that Int()
// yields for the same four bytes.
constexpr int32_t kMeshRecord = 0xFF00, kNormalBlock = 0xFF0000, kChannelBlock = int32_t(0xFF000000u);
constexpr int32_t kMaterialBlock = 0xAA, kMaterialRecord = 0xAA00, kMaterialEnd = 0x7700AA00;
constexpr int32_t kTextureTransform = 100, kTextureWithMapFlag = 13;

// A damage found: thrown inside the check only, caught at its top.
struct Damage {
    std::string text;
};

// Size is taken once at the start and offset follows the reads, so Remaining() needs no file call.
// The caller keeps ownership of the file and closes it.
class Reader {
public:
    explicit Reader(FILE* file_) : file(file_) {
        std::fseek(file, 0, SEEK_END);
        size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
    }
    long Remaining() const { return size - offset; }
    void Bytes(void* out, size_t n) {
        // The length is compared first, so a short file is reported before anything is read. Zero
        // bytes pass, as fread then returns 0 too.
        if (long(n) > Remaining() || std::fread(out, 1, n, file) != n) throw Damage{"the file ends early"};
        offset += long(n);
    }
    int32_t Int() {
        int32_t v;
        Bytes(&v, 4);
        return v;
    }
    float Float() {
        float v;
        Bytes(&v, 4);
        return v;
    }
    // A count of items of itemBytes each that must fit in what is left.
    int32_t Count(const char* what, long itemBytes) {
        const int32_t n = Int();
        if (n < 0) throw Damage{std::string("negative ") + what + " count " + std::to_string(n)};
        // Dividing avoids the overflow that n * itemBytes could have where long is 32 bits. With
        // 100 bytes left and 12 per item, 100 / 12 = 8, so a count of 9 is refused before anyone
        // allocates for it.
        if (long(n) > Remaining() / itemBytes)
            throw Damage{std::string(what) + " count " + std::to_string(n) + " is more than the file holds"};
        return n;
    }
    std::u16string String(const char* what) {
        // The stored length counts UTF-16 units, not bytes: a length of 5 takes 10 bytes after the
        // count.
        std::u16string text(size_t(Count(what, 2)), u'\0');
        Bytes(text.data(), text.size() * 2);
        return text;
    }
    // n arrays of itemBytes each, in blocks, each handed to visit(data, count).
    template <class Visit>
    void Array(int32_t n, size_t itemBytes, const Visit& visit) {
        std::vector<char> block;
        for (int32_t done = 0; done < n;) {
            // Blocks hold whole items, so none is split between two visits: 12-byte items come
            // 5461 at a time (65532 bytes), 20-byte ones 3276.
            const int32_t now = std::min<int32_t>(n - done, int32_t(65536 / itemBytes));
            block.resize(size_t(now) * itemBytes);
            Bytes(block.data(), block.size());
            // The third argument is the number of the block's first item in the whole array;
            // visitors add it to their own counter to name an item in a message.
            visit(block.data(), now, done);
            done += now;
        }
    }

private:
    FILE* file;
    long size = 0;
    long offset = 0;
};

// Characters a path may not hold (besides codes below 32): the stored entries are relative, so a
// colon is illegal in them; the base path may start with a drive.
std::string PathProblem(const std::u16string& text, bool mayHaveDrive) {
    if (text.empty()) return "an empty name";
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Only the second character may be the drive's colon: "C:\a" passes with mayHaveDrive,
        // while "ab:c" is refused at position 3.
        const bool driveColon = mayHaveDrive && i == 1 && c == u':';
        if (c < 32 || (!driveColon && std::u16string_view(u":*?\"'<>|").find(c) != std::u16string_view::npos))
            return "character " + std::to_string(unsigned(c)) + " at position " + std::to_string(i + 1);
        // A high surrogate must be followed by a low one: D83D DE00 passes and the low half is
        // then skipped, while either half alone is damage. Were it not skipped, the low half would
        // be refused on the next pass.
        const bool high = c >= 0xD800 && c < 0xDC00, low = c >= 0xDC00 && c < 0xE000;
        if (low || (high && (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] >= 0xE000)))
            return "a broken UTF-16 pair at position " + std::to_string(i + 1);
        if (high) ++i;
    }
    return {};
}

class Check {
public:
    Check(Reader& reader_, KvcCheck& result_) : in(reader_), result(result_) {}

    void File() {
        char magic[7];
        in.Bytes(magic, 7);
        if (std::memcmp(magic, "KVCACHE", 7) != 0) throw Damage{"not a cache file (wrong header)"};
        const int32_t version = in.Int();
        if (version < 0 || version > 2) throw Damage{"version " + std::to_string(version) + " (this host reads 0 to 2)"};
        if (const std::string problem = PathProblem(in.String("base path"), true); !problem.empty())
            throw Damage{"the base path holds " + problem};
        // The smallest entry is its 4-byte length, which bounds the count by the bytes left.
        result.entries = in.Count("entry", 4);
        for (int32_t e = 0; e < result.entries; ++e)
            if (const std::string problem = PathProblem(in.String("entry name"), false); !problem.empty())
                throw Damage{"entry " + std::to_string(e) + " holds " + problem};
        if (in.Int() != kCacheChunk) throw Damage{"no cache chunk after the entries"};
        // A record takes at least 16 bytes: marker, index, vertex count and face count.
        result.announced = in.Count("mesh", 16);
        for (int32_t r = 0; r < result.announced; ++r) {
            // Set before reading so that Where() names the record in a damage or warning. The
            // sound counters move only after Record() returns: damage in record 3 leaves
            // soundRecords at 3, for records 0 to 2.
            record = r;
            Record();
            ++result.soundRecords;
            result.lastSoundIndex = index;
        }
        // Damage in the end markers belongs to no record, so the prefix is switched off.
        record = -1;
        if (in.Int() != kCacheChunkEnd) throw Damage{"no end of the cache chunk after the last record"};
        if (in.Int() != kCacheFileEnd) throw Damage{"no end-of-file marker"};
        if (in.Remaining() > 0) throw Damage{std::to_string(in.Remaining()) + " bytes follow the end-of-file marker"};
    }

    // The record being read, as a line's prefix.
    std::string Where() const {
        if (record < 0) return {};
        return "record " + std::to_string(record) + (index >= 0 ? " (index " + std::to_string(index) + ")" : "") + ": ";
    }

private:
    void Warn(const std::string& text) { result.warnings.push_back(Where() + text); }

    void Finite(const char* data, int32_t count, int32_t floatsPerItem, long& bad) {
        for (int32_t i = 0; i < count * floatsPerItem; ++i) {
            float v;
            // Copied rather than cast, as the bytes are a plain char block. The count in bad runs
            // on over the blocks, which gives one warning for a whole array.
            std::memcpy(&v, data + 4 * i, 4);
            if (!std::isfinite(v)) ++bad;
        }
    }
    void WarnNotFinite(long bad, const char* what) {
        if (bad > 0)
            Warn(CountText(bad, std::string(what) + " value is not a finite number",
                           std::string(what) + " values are not finite numbers"));
    }

    // Face-like arrays: stride bytes per face, the first three uint32 are indices into an array of limit items.
    void Indexed(int32_t faces, size_t stride, uint32_t limit, const char* what, const char* items) {
        in.Array(faces, stride, [&](const char* data, int32_t count, int32_t first) {
            for (int32_t f = 0; f < count; ++f)
                for (int k = 0; k < 3; ++k) {
                    uint32_t v;
                    std::memcpy(&v, data + f * stride + 4 * k, 4);
                    if (v >= limit)
                        throw Damage{std::string(what) + " " + std::to_string(first + f) + " names " + items + " " +
                                     std::to_string(v) + " of " + std::to_string(limit)};
                }
        });
    }

    void Record() {
        // Cleared so that a damage before the new index is accepted is not reported under the
        // previous record's index.
        index = -1;
        if (in.Int() != kMeshRecord) throw Damage{"no mesh record marker"};
        const int32_t given = in.Int();
        if (given < 0 || given >= result.entries)
            throw Damage{"index " + std::to_string(given) + " is outside the " + std::to_string(result.entries) + " entries"};
        // lastSoundIndex starts at -1, so the first record may have index 0. Gaps are fine: 0, 3,
        // 7 passes, while 0, 3, 3 stops at the third record.
        if (given <= result.lastSoundIndex)
            throw Damage{"index " + std::to_string(given) + " comes after index " + std::to_string(result.lastSoundIndex) +
                         " (indices ascend, each once)"};
        index = given;
        const int32_t verts = in.Count("vertex", 12);
        long bad = 0;
        in.Array(verts, 12, [&](const char* d, int32_t n, int32_t) { Finite(d, n, 3, bad); });
        WarnNotFinite(bad, "vertex");
        const int32_t faces = in.Count("face", 20);
        Indexed(faces, 20, uint32_t(verts), "face", "vertex");

        // The blocks that follow are optional but come in a fixed order: normals, channels,
        // materials. A normal or channel branch ends by reading the marker that the next test
        // looks at.
        int32_t marker = in.Int();
        if (marker == kNormalBlock) {
            const int32_t normals = in.Count("normal", 12);
            bad = 0;
            in.Array(normals, 12, [&](const char* d, int32_t n, int32_t) { Finite(d, n, 3, bad); });
            WarnNotFinite(bad, "normal");
            const int32_t normalFaces = in.Count("normal face", 16);
            if (normalFaces != faces)
                throw Damage{std::to_string(normalFaces) + " normal faces for " + std::to_string(faces) + " faces"};
            // A corner without a specified normal holds -1.
            in.Array(normalFaces, 16, [&](const char* data, int32_t count, int32_t first) {
                for (int32_t f = 0; f < count; ++f)
                    for (int k = 0; k < 3; ++k) {
                        int32_t id;
                        std::memcpy(&id, data + f * 16 + 4 * k, 4);
                        if (id < -1 || id >= normals)
                            throw Damage{"normal face " + std::to_string(first + f) + " names normal " +
                                         std::to_string(id) + " of " + std::to_string(normals)};
                    }
            });
            marker = in.Int();
        }
        if (marker == kChannelBlock) {
            // A channel takes at least 12 bytes: its id and two counts.
            const int32_t channels = in.Count("channel", 12);
            // Ids -2 to 99 make 102 slots, with id + 2 as the place: -2 goes to 0 and 99 to 101.
            // The range test has to come before the lookup.
            std::vector<bool> seen(102, false);
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t id = in.Int();
                if (id < -2 || id > 99) throw Damage{"map channel " + std::to_string(id) + " (channels are -2 to 99)"};
                if (seen[size_t(id + 2)]) throw Damage{"map channel " + std::to_string(id) + " twice"};
                seen[size_t(id + 2)] = true;
                const int32_t mapVerts = in.Count("map vertex", 12);
                bad = 0;
                in.Array(mapVerts, 12, [&](const char* d, int32_t n, int32_t) { Finite(d, n, 3, bad); });
                WarnNotFinite(bad, "map vertex");
                const int32_t mapFaces = in.Count("map face", 12);
                if (mapFaces != faces)
                    throw Damage{"channel " + std::to_string(id) + " has " + std::to_string(mapFaces) +
                                 " map faces for " + std::to_string(faces) + " faces"};
                // The temporary string behind c_str() lives until the whole Indexed call has
                // returned, so the message can still use it.
                Indexed(mapFaces, 12, uint32_t(mapVerts), ("channel " + std::to_string(id) + " map face").c_str(),
                        "map vertex");
            }
            marker = in.Int();
        }
        // Any other value ends the record unused, as the reader takes it.
        if (marker == kMaterialBlock) Materials();
    }

    void Materials() {
        // A material takes at least 12 bytes: marker, name length and end code.
        const int32_t count = in.Count("material", 12);
        for (int32_t m = 0; m < count; ++m) {
            if (in.Int() != kMaterialRecord) throw Damage{"no material record marker for material " + std::to_string(m)};
            in.String("material name");
            // Properties follow in any order until the end code. A pass of the loop either throws
            // or reads on, so a file without the end code runs out of bytes and is reported as
            // ending early.
            for (int32_t code = in.Int(); code != kMaterialEnd;) {
                if (code >= 1 && code <= 3) {
                    long bad = 0;
                    for (int k = 0; k < 3; ++k) bad += std::isfinite(in.Float()) ? 0 : 1;
                    WarnNotFinite(bad, "colour");
                } else if (code >= 4 && code <= 7) {
                    WarnNotFinite(std::isfinite(in.Float()) ? 0 : 1, "material");
                } else if (code >= 11 && code <= 17) {
                    // A texture without a file name is accepted. The test compares PathProblem's
                    // wording, so the two texts have to change together.
                    if (const std::string problem = PathProblem(in.String("texture file"), true);
                        !problem.empty() && problem != "an empty name")
                        throw Damage{"the texture file of material " + std::to_string(m) + " holds " + problem};
                    in.Float();
                    if (code == kTextureWithMapFlag) in.Bytes(&flag, 1);
                    code = in.Int();
                    // The transform is optional, so the next code must be read to know whether it
                    // is there. That code is then already the next property, and continue skips
                    // the read at the loop's end. A transform code anywhere else counts as an
                    // unknown property.
                    if (code == kTextureTransform) {
                        for (int k = 0; k < 4; ++k) in.Float();
                        code = in.Int();
                    }
                    continue;
                } else {
                    throw Damage{"material " + std::to_string(m) + " has the unknown property " + std::to_string(code)};
                }
                code = in.Int();
            }
        }
    }

    Reader& in;
    KvcCheck& result;
    int32_t record = -1;
    int32_t index = -1;
    char flag = 0;
};

}  // namespace

KvcCheck CheckKvcFile(const std::string& path) {
    KvcCheck result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        // errno is read before another call can change it.
        result.damage = platform::SystemErrorText(errno);
        return result;
    }
    Reader reader(file);
    // Declared outside the try so that the handler can still ask it which record was being read.
    Check check(reader, result);
    try {
        check.File();
    } catch (const Damage& damage) {
        result.damage = check.Where() + damage.text;
    }
    std::fclose(file);
    return result;
}

std::string StopsAfter(const KvcCheck& check) {
    if (check.soundRecords == 0) return "before the first record";
    // Records are numbered from 0 here: three sound records give "after record 2".
    return "after record " + std::to_string(check.soundRecords - 1) + " (index " + std::to_string(check.lastSoundIndex) + ")";
}
