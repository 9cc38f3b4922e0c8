/*
 * Walks the bytes of a cache file and finds where its sequence part and its records begin and end,
 * without decoding the meshes. ParseKvcLayout checks the header, steps over the base path and
 * entries, lets SkipRecord measure the records one by one and files them by index. The helpers
 * share one Cursor whose failure sticks, so a few steps can run before the flag is tested.
 */
#include "KvcLayout.h"

#include <cstring>

namespace {

constexpr int32_t kRecordMarker = 0xFF00, kNormalMarker = 0xFF0000,
                  kChannelMarker = int32_t(0xFF000000), kMaterialBlock = 170,
                  kMaterialMarker = 0xAA00, kMaterialEnd = 0x7700AA00, kTransform = 100;

// Reads items front to back; the first short read marks the cursor failed.
class Cursor {
public:
    // The cursor only views the bytes; they must outlive it.
    explicit Cursor(std::string_view bytes) : bytes(bytes) {}
    size_t Offset() const { return offset; }
    bool Failed() const { return failed; }
    int32_t Int() {
        // A failed read gives -1, which Skip refuses as a count, so Skip(Int(), 12) also fails
        // properly at the end of the bytes.
        int32_t v = -1;
        if (Skip(4)) std::memcpy(&v, bytes.data() + offset - 4, 4);
        return v;
    }
    std::optional<int32_t> Peek() const {
        // Too few bytes are no failure here: the empty optional equals no marker, so an optional
        // block simply counts as absent.
        if (bytes.size() - offset < 4) return std::nullopt;
        int32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    // count elements of size bytes each; a negative count or one beyond the end fails.
    bool Skip(int64_t count, int64_t size = 1) {
        // With 50 bytes left and elements of 12, 50 / 12 = 4, so a count of 5 fails; dividing
        // keeps count * size from overflowing. On failure the offset stays where it was.
        if (failed || count < 0 || count > int64_t(bytes.size() - offset) / size) return Fail();
        offset += size_t(count * size);
        return true;
    }
    bool String() { return Skip(Int(), 2); }
    bool Fail() {
        failed = true;
        return false;
    }

private:
    std::string_view bytes;
    size_t offset = 0;
    bool failed = false;
};

bool SkipTexture(Cursor& in, int32_t code) {
    if (!in.String() || !in.Skip(4) || (code == 13 && !in.Skip(1))) return false;
    // Marker and four floats, 20 bytes, are skipped together; any other value is left unread as
    // the next property code.
    if (in.Peek() == kTransform) return in.Skip(4) && in.Skip(4, 4);
    return true;
}

bool SkipMaterial(Cursor& in) {
    if (in.Int() != kMaterialMarker || !in.String()) return in.Fail();
    for (;;) {
        const int32_t code = in.Int();
        // Tested before the code is looked at, since -1 may only mean that the read failed.
        if (in.Failed()) return false;
        if (code == kMaterialEnd) return true;
        if (code >= 1 && code <= 3)
            in.Skip(3, 4);
        else if (code >= 4 && code <= 7)
            in.Skip(4);
        else if (code >= 11 && code <= 17)
            SkipTexture(in, code);
        else
            return in.Fail();
        // The branches above drop their results; the sticky flag catches them here.
        if (in.Failed()) return false;
    }
}

// One record from its marker to its last block; what it holds decides its length.
bool SkipRecord(Cursor& in, int32_t& index, std::string& what) {
    // Set ahead of each part, so on failure the caller's message names the part that broke.
    what = "record marker";
    if (in.Int() != kRecordMarker) return in.Fail();
    index = in.Int();
    what = "vertices";
    if (!in.Skip(in.Int(), 12)) return false;
    what = "faces";
    if (!in.Skip(in.Int(), 20)) return false;
    if (in.Peek() == kNormalMarker) {
        what = "normal block";
        if (!in.Skip(4) || !in.Skip(in.Int(), 12) || !in.Skip(in.Int(), 16)) return false;
    }
    if (in.Peek() == kChannelMarker) {
        what = "channel block";
        in.Skip(4);
        const int32_t channels = in.Int();
        if (channels < 0) return in.Fail();
        for (int32_t c = 0; c < channels; ++c) {
            // If the id does not fit, the next Skip fails as well, so this result can be dropped.
            in.Skip(4);
            if (!in.Skip(in.Int(), 12) || !in.Skip(in.Int(), 12)) return false;
        }
    }
    if (in.Peek() == kMaterialBlock) {
        what = "material block";
        in.Skip(4);
        const int32_t materials = in.Int();
        if (materials < 0) return in.Fail();
        for (int32_t m = 0; m < materials; ++m)
            if (!SkipMaterial(in)) return false;
    }
    return !in.Failed();
}

}  // namespace

std::optional<KvcLayout> ParseKvcLayout(std::string_view bytes, std::string& error) {
    Cursor in(bytes);
    auto fail = [&](const std::string& what) {
        // A Skip that fails does not move, so the byte given is where the missing item starts; a
        // wrong value that was read whole already lies behind it.
        error = what + " (at byte " + std::to_string(in.Offset()) + ")";
        return std::nullopt;
    };
    if (bytes.substr(0, kKvcMagic.size()) != kKvcMagic || !in.Skip(kKvcMagic.size()))
        return fail("not a cache file");
    // As unsigned, a negative version becomes a huge one, so a single comparison refuses both
    // ends.
    const uint32_t version = uint32_t(in.Int());
    if (in.Failed() || version > uint32_t(kKvcVersion)) return fail("unknown cache file version");
    KvcLayout layout;
    // The sequence part runs from the base path's length through the last entry, with the entry
    // count between them.
    const size_t sequenceStart = in.Offset();
    in.String();
    layout.entryCount = in.Int();
    for (int32_t e = 0; e < layout.entryCount && !in.Failed(); ++e) in.String();
    if (in.Failed() || layout.entryCount < 0) return fail("damaged base path or entries");
    layout.sequence = bytes.substr(sequenceStart, in.Offset() - sequenceStart);
    if (in.Int() != kKvcCacheChunk) return fail("cache-chunk marker missing");
    const int32_t count = in.Int();
    if (in.Failed() || count < 0) return fail("damaged mesh count");
    for (int32_t r = 0; r < count; ++r) {
        const size_t start = in.Offset();
        int32_t index = -1;
        std::string what;
        if (!SkipRecord(in, index, what))
            return fail("record " + std::to_string(r + 1) + " of " + std::to_string(count) +
                        ": damaged " + what);
        // Records must ascend, so comparing with the map's greatest key is enough to refuse
        // duplicates too: after 4, another 4 or a 2 fails.
        if (index < 0 || index >= layout.entryCount ||
            (!layout.records.empty() && index <= layout.records.rbegin()->first))
            return fail("record " + std::to_string(r + 1) + ": index " + std::to_string(index) +
                        " out of order or range");
        layout.records.emplace(index, bytes.substr(start, in.Offset() - start));
    }
    if (in.Int() != kKvcEndOfChunk || in.Int() != kKvcEndOfFile) return fail("end markers missing");
    if (in.Offset() != bytes.size()) return fail("bytes after the end-of-file marker");
    return layout;
}
