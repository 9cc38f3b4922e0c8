#include "importers/obj/ObjReader.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "importers/common/LineChunks.h"
#include "importers/common/PolygonTriangulator.h"
#include "importers/common/TextTokens.h"
#include "importers/obj/ObjLines.h"

namespace importers {

// Host arrays are indexed by int.
constexpr uint64_t kMaxElements = std::numeric_limits<int32_t>::max() - 1;
constexpr uint64_t kMaxIndex = uint64_t(1) << 40;
constexpr MtlID kMaxMaterialId = std::numeric_limits<MtlID>::max();

struct ObjReader::Chunk {
    // Where the chunk lies in the source; its text, read into a thread's buffer, only during a pass.
    uint64_t offset = 0;
    size_t size = 0;
    std::string_view text;
    bool readFailed = false;
    // Scan: counts and the last usemtl / s of the chunk.
    uint64_t verts = 0, tverts = 0, normals = 0, faces = 0;
    bool hasMaterial = false, hasSmoothing = false;
    std::string material;
    DWORD smoothing = 0;
    std::vector<std::string> libraries;
    // The state and the first element of each kind at the chunk's start.
    const std::string* startMaterial = nullptr;
    DWORD startSmoothing = 0;
    uint64_t vertBase = 0, tvertBase = 0, normalBase = 0, faceBase = 0;
    // Read: colours of the chunk's vertices (empty when none has one), default elements used.
    std::vector<VertColor> colors;
    bool usesDefaultTVert = false, usesDefaultNormal = false;
    // Read: a face with more than three corners was split (a fan, until every vertex is in place).
    bool hasPolygons = false;
    // The first problem found in the chunk, and its line in the chunk (from 0).
    const char* errorAt = nullptr;
    std::string errorText;
    size_t errorLine = 0;

    void SetError(const char* at, std::string what) {
        errorAt = at;
        errorText = std::move(what);
    }
    bool HasError() const { return errorAt != nullptr; }
    void ClearError() {
        errorAt = nullptr;
        errorText.clear();
    }
    // At the end of a pass, before the text's buffer goes to the next chunk.
    void Settle() {
        if (HasError()) errorLine = static_cast<size_t>(std::count(text.data(), errorAt, '\n'));
        text = {};
    }
};

namespace {

enum class Keyword { Other, Vertex, TexVertex, Normal, Face, Smoothing, UseMtl, MtlLib };

Keyword ReadKeyword(const char*& p, const char* end) {
    const std::string_view word = ReadToken(p, end);
    switch (word.size()) {
        case 1:
            if (word[0] == 'v') return Keyword::Vertex;
            if (word[0] == 'f') return Keyword::Face;
            if (word[0] == 's') return Keyword::Smoothing;
            break;
        case 2:
            if (word == "vt") return Keyword::TexVertex;
            if (word == "vn") return Keyword::Normal;
            break;
        case 6:
            if (word == "usemtl") return Keyword::UseMtl;
            if (word == "mtllib") return Keyword::MtlLib;
            break;
    }
    return Keyword::Other;
}

// 0x80 in every byte of x that is zero, 0 in the others.
inline uint64_t ZeroBytes(uint64_t x) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The corners of a face line: its blank-separated tokens up to the line end or a comment,
// counted eight bytes at a time (a corner starts where a non-blank follows a blank).
uint64_t CountCorners(const char* p, const char* end) {
    if (const void* comment = std::memchr(p, '#', static_cast<size_t>(end - p)))
        end = static_cast<const char*>(comment);
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t count = 0;
    uint64_t previousNonBlank = 0;  // 0x80 when the byte before the word is not blank
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const uint64_t blank = ZeroBytes(word ^ (kOnes * ' ')) | ZeroBytes(word ^ (kOnes * '\t')) |
                               ZeroBytes(word ^ (kOnes * '\r'));
        const uint64_t nonBlank = ~blank & (kOnes * 0x80);
        count += static_cast<uint64_t>(__builtin_popcountll(nonBlank & ~((nonBlank << 8) | previousNonBlank)));
        previousNonBlank = nonBlank >> 56;
    }
    bool inToken = previousNonBlank != 0;
    for (; p < end; ++p) {
        const bool blank = IsBlank(*p);
        count += !blank & !inToken;
        inToken = !blank;
    }
    return count;
}

// "off" and 0 clear the group; N sets bit N - 1 (groups past 32 wrap around).
DWORD ReadSmoothing(const char* p, const char* end) {
    uint64_t group = 0;
    if (!ReadNumber(p, end, group) || group == 0) return 0;
    return DWORD(1) << ((group - 1) % 32);
}

// An OBJ index: 1-based, or negative counting back from the last element read.
bool ReadIndex(const char*& p, const char* end, int64_t& out) {
    const bool negative = p < end && *p == '-';
    if (negative || (p < end && *p == '+')) ++p;
    const char* digits = p;
    // Fourteen digits cannot overflow; only longer runs (leading zeros) need the check per digit.
    const char* unchecked = end - p > 14 ? p + 14 : end;
    uint64_t value = 0;
    while (p < unchecked && static_cast<unsigned>(*p - '0') < 10) value = value * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == digits || value > kMaxIndex) return false;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > kMaxIndex) return false;
        ++p;
    }
    out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return true;
}

// "face index 99999999 out of range (1 vertex)": a negative index counts back from the
// elements before its line, a positive one into all of them.
std::string OutOfRange(const char* what, int64_t index, uint64_t readBefore, uint64_t total, const char* one,
                       const char* many) {
    const uint64_t range = index < 0 ? readBefore : total;
    return std::string(what) + " index " + std::to_string(index) + " out of range (" + std::to_string(range) + " " +
           (range == 1 ? one : many) + (index < 0 ? " before it)" : ")");
}

// The 0-based element of index, given how many elements were read before and the total.
bool Resolve(int64_t index, uint64_t readBefore, uint64_t total, DWORD& out) {
    uint64_t element = 0;
    if (index > 0)
        element = static_cast<uint64_t>(index) - 1;
    else if (index < 0 && static_cast<uint64_t>(-index) <= readBefore)
        element = readBefore - static_cast<uint64_t>(-index);
    else
        return false;
    if (element >= total) return false;
    out = static_cast<DWORD>(element);
    return true;
}

struct Corner {
    int64_t v = 0, vt = 0, vn = 0;
    bool hasTVert = false, hasNormal = false;
};

enum class CornerRead { End, Ok, Bad };

// One corner, "v", "v/vt", "v//vn" or "v/vt/vn", ending at a blank or the line end; End at the
// line end ("\n" or end) or a comment.
CornerRead ReadCorner(const char*& p, const char* end, Corner& c) {
    p = SkipBlanks(p, end);
    if (p >= end || *p == '#' || *p == '\n') return CornerRead::End;
    c.hasTVert = c.hasNormal = false;
    if (!ReadIndex(p, end, c.v)) return CornerRead::Bad;
    if (p < end && *p == '/') {
        ++p;
        if (p < end && *p != '/') {
            if (!ReadIndex(p, end, c.vt)) return CornerRead::Bad;
            c.hasTVert = true;
        }
        if (p < end && *p == '/') {
            ++p;
            if (!ReadIndex(p, end, c.vn)) return CornerRead::Bad;
            c.hasNormal = true;
        }
    }
    return p == end || IsBlank(*p) || *p == '\n' ? CornerRead::Ok : CornerRead::Bad;
}

// One logical line of the first pass; false on an error.
bool ScanLine(ObjReader::Chunk& chunk, std::string_view line, const char* start) {
    const char* p = line.data();
    const char* end = p + line.size();
    switch (ReadKeyword(p, end)) {
        case Keyword::Vertex: ++chunk.verts; break;
        case Keyword::TexVertex: ++chunk.tverts; break;
        case Keyword::Normal: ++chunk.normals; break;
        case Keyword::Face: {
            const uint64_t corners = CountCorners(p, end);
            if (corners < 3) return chunk.SetError(start, "a face with fewer than three corners"), false;
            chunk.faces += corners - 2;
            break;
        }
        case Keyword::Smoothing:
            chunk.hasSmoothing = true;
            chunk.smoothing = ReadSmoothing(p, end);
            break;
        case Keyword::UseMtl:
            chunk.hasMaterial = true;
            chunk.material.assign(ReadRest(p, end));
            break;
        case Keyword::MtlLib: chunk.libraries.emplace_back(ReadRest(p, end)); break;
        case Keyword::Other: break;
    }
    return true;
}

// The first pass over a chunk. The lines that make up big files ("v", "vt", "vn", "f") are
// counted straight from the text; every other line, and any continued one, goes through ScanLine.
void ScanChunk(ObjReader::Chunk& chunk) {
    const char* p = chunk.text.data();
    const char* const end = p + chunk.text.size();
    while (p < end) {
        const char* q = SkipBlanks(p, end);
        const size_t left = q < end ? static_cast<size_t>(end - q) : 0;
        const void* found = std::memchr(q, '\n', left);
        const char* stop = found ? static_cast<const char*>(found) : end;
        const char* next = found ? stop + 1 : end;
        const bool continued = (stop > q && stop[-1] == '\\') || (stop - q > 1 && stop[-1] == '\r' && stop[-2] == '\\');
        if (continued) {
            ObjLines lines(std::string_view(p, static_cast<size_t>(end - p)));
            std::string_view line;
            const char* start = nullptr;
            lines.Next(line, start);
            if (!ScanLine(chunk, line, start)) return;
            p = lines.Rest();
            continue;
        }
        if (stop - q >= 2 && q[0] == 'v' && IsBlank(q[1])) {
            ++chunk.verts;
        } else if (stop - q >= 3 && q[0] == 'v' && q[1] == 't' && IsBlank(q[2])) {
            ++chunk.tverts;
        } else if (stop - q >= 3 && q[0] == 'v' && q[1] == 'n' && IsBlank(q[2])) {
            ++chunk.normals;
        } else if (stop - q >= 2 && q[0] == 'f' && IsBlank(q[1])) {
            const uint64_t corners = CountCorners(q + 2, stop);
            if (corners < 3) return chunk.SetError(p, "a face with fewer than three corners");
            chunk.faces += corners - 2;
        } else if (!ScanLine(chunk, std::string_view(p, static_cast<size_t>(stop - p)), p)) {
            return;
        }
        p = next;
    }
}

// Where the second pass writes: the sized mesh arrays (null for an attribute not imported).
struct Target {
    const ImportOptions* options = nullptr;
    Point3* verts = nullptr;
    Face* faces = nullptr;
    UVVert* tverts = nullptr;
    TVFace* tvFaces = nullptr;
    Point3* normals = nullptr;
    MeshNormalFace* normalFaces = nullptr;
    uint64_t numVerts = 0, numTVerts = 0, numNormals = 0;
    const std::unordered_map<std::string_view, MtlID>* materialIds = nullptr;
};

MtlID MaterialId(const Target& target, std::string_view name) {
    const auto it = target.materialIds->find(name);
    return it == target.materialIds->end() ? 0 : it->second;
}

// Reads count whole numbers into out; false, with why naming the first token that is no number,
// when the line has fewer.
template <class Real>
bool ReadNumbers(const char*& p, const char* end, Real* out, int count, const char* what, std::string& why) {
    for (int i = 0; i < count; ++i) {
        if (ReadWholeNumber(p, end, out[i])) continue;
        const std::string_view token = ReadToken(p, end);
        why = what;
        if (!token.empty() && token[0] != '#') why += ": " + std::string(token) + " is not a number";
        return false;
    }
    return true;
}

// The end of a "v", "vt" or "vn" line: further numbers (which nothing reads), then only blanks or a
// comment. False, with why naming it, for any other token.
bool OnlyNumbersFollow(const char* p, const char* end, std::string& why) {
    for (double ignored; ReadWholeNumber(p, end, ignored);) {
    }
    const std::string_view token = ReadToken(p, end);
    if (token.empty() || token[0] == '#') return true;
    why = std::string(token) + " is not a number";
    return false;
}

// The numbers of a "v" line after its position: an optional w, then an optional colour.
bool ReadVertexColor(const char*& p, const char* end, VertColor& color) {
    float extra[4];
    int count = 0;
    while (count < 4 && ReadWholeNumber(p, end, extra[count])) ++count;
    if (count == 3) color = {extra[0], extra[1], extra[2]};
    if (count == 4) color = {extra[1], extra[2], extra[3]};
    return count >= 3;
}

// The corners of one face line as a fan around the first; each triangle's closing edge is
// visible only on the polygon's last triangle. Counts are the elements read before the line.
// Gives where the corners ended, or null after an error.
const char* ReadFace(ObjReader::Chunk& chunk, const Target& target, const char* p, const char* end, const char* start,
              uint64_t verts, uint64_t tverts, uint64_t normals, uint64_t& face, DWORD flags, DWORD smoothing) {
    const uint64_t faceEnd = chunk.faceBase + chunk.faces;
    const DWORD defaultTVert = static_cast<DWORD>(target.numTVerts);
    const DWORD defaultNormal = static_cast<DWORD>(target.numNormals);
    DWORD v[3] = {}, t[3] = {}, n[3] = {};
    bool hasTVert[3] = {}, hasNormal[3] = {};
    int corner = 0;
    Corner c;
    for (CornerRead read; (read = ReadCorner(p, end, c)) != CornerRead::End; ++corner) {
        if (read == CornerRead::Bad) return chunk.SetError(start, "a face corner that is not an index"), nullptr;
        const int slot = corner < 2 ? corner : 2;
        if (!Resolve(c.v, verts, target.numVerts, v[slot]))
            return chunk.SetError(start, OutOfRange("face", c.v, verts, target.numVerts, "vertex", "vertices")), nullptr;
        // Indices are checked also where the mesh does not keep their elements (none in the file, or
        // switched off): an index to nothing is a broken file either way.
        hasTVert[slot] = c.hasTVert;
        t[slot] = defaultTVert;
        if (c.hasTVert && !Resolve(c.vt, tverts, target.numTVerts, t[slot]))
            return chunk.SetError(start, OutOfRange("face texture", c.vt, tverts, target.numTVerts, "texture vertex",
                                                    "texture vertices")),
                   nullptr;
        hasNormal[slot] = c.hasNormal;
        n[slot] = defaultNormal;
        if (c.hasNormal && !Resolve(c.vn, normals, target.numNormals, n[slot]))
            return chunk.SetError(start, OutOfRange("face normal", c.vn, normals, target.numNormals, "normal",
                                                    "normals")),
                   nullptr;
        if (corner < 2) continue;
        if (face >= faceEnd) return chunk.SetError(start, "a face that changed while read"), nullptr;
        if (corner > 2) {
            target.faces[face - 1].flags &= ~EDGE_C;
            chunk.hasPolygons = true;
        }
        Face& f = target.faces[face];
        f.setVerts(v[0], v[1], v[2]);
        f.smGroup = smoothing;
        f.flags = flags | (corner == 2 ? EDGE_A : 0) | EDGE_B | EDGE_C;
        if (target.tverts) {
            target.tvFaces[face].setTVerts(t[0], t[1], t[2]);
            if (!(hasTVert[0] && hasTVert[1] && hasTVert[2])) chunk.usesDefaultTVert = true;
        }
        if (target.normals) {
            MeshNormalFace& nf = target.normalFaces[face];
            const bool specified = hasNormal[0] && hasNormal[1] && hasNormal[2];
            for (int i = 0; i < 3; ++i) nf.n[i] = static_cast<int32_t>(n[i]);
            nf.flags = specified ? MeshNormalFace::kSpecified : 0;
            if (!specified) chunk.usesDefaultNormal = true;
        }
        ++face;
        // The next triangle shares the first corner and this one's last.
        v[1] = v[2];
        t[1] = t[2];
        n[1] = n[2];
        hasTVert[1] = hasTVert[2];
        hasNormal[1] = hasNormal[2];
    }
    return p;
}

// Where the second pass stands in its chunk: the elements read so far and the face state.
struct Cursor {
    uint64_t verts = 0, tverts = 0, normals = 0, face = 0;
    DWORD smoothing = 0;
    MtlID material = 0;
};

// After the last number of a line: blanks, then the line end. Where the next line begins, or
// null when something else follows.
inline const char* NextLine(const char* p, const char* end) {
    p = SkipBlanks(p, end);
    if (p == end) return end;
    return *p == '\n' ? p + 1 : nullptr;
}

// The lines that make up big files, read straight from the text at a line start: "v x y z",
// "vt u [v [w]]", "vn x y z" and "f" with its corners, each up to its "\n". Gives where the next
// line begins, or null when the line needs ReadLine (colours, comments, continued lines, other
// statements, errors), with nothing changed that ReadLine does not set again.
const char* ReadPlainLine(ObjReader::Chunk& chunk, const Target& target, const char* p, const char* end,
                          Cursor& at) {
    if (end - p < 3 || (p[0] != 'v' && p[0] != 'f')) return nullptr;
    const char* q = p + 2;
    if (p[0] == 'f') {
        if (!IsBlank(p[1])) return nullptr;
        const Cursor before = at;
        const bool defaultTVert = chunk.usesDefaultTVert, defaultNormal = chunk.usesDefaultNormal;
        const char* stop = ReadFace(chunk, target, q, end, p, at.verts, at.tverts, at.normals, at.face,
                                    DWORD(at.material) << FACE_MATID_SHIFT, at.smoothing);
        const char* next = stop ? NextLine(stop, end) : nullptr;
        if (next) return next;
        at = before;
        chunk.usesDefaultTVert = defaultTVert;
        chunk.usesDefaultNormal = defaultNormal;
        chunk.ClearError();
        return nullptr;
    }
    if (IsBlank(p[1])) {
        Point3 position;
        if (at.verts >= chunk.vertBase + chunk.verts || !ReadWholeNumber(q, end, position.x) ||
            !ReadWholeNumber(q, end, position.y) || !ReadWholeNumber(q, end, position.z))
            return nullptr;
        const char* next = NextLine(q, end);
        if (next) target.verts[at.verts++] = target.options->ToHostPosition(position);
        return next;
    }
    ++q;
    if (!IsBlank(p[2])) return nullptr;
    if (p[1] == 't') {
        UVVert uv;
        if (!ReadWholeNumber(q, end, uv.x)) return nullptr;
        if (ReadWholeNumber(q, end, uv.y)) ReadWholeNumber(q, end, uv.z);
        const char* next = NextLine(q, end);
        if (!next) return nullptr;
        if (target.tverts) target.tverts[at.tverts] = uv;
        ++at.tverts;
        return next;
    }
    if (p[1] == 'n') {
        Point3 normal;
        if (!ReadWholeNumber(q, end, normal.x) || !ReadWholeNumber(q, end, normal.y) || !ReadWholeNumber(q, end, normal.z))
            return nullptr;
        const char* next = NextLine(q, end);
        if (!next) return nullptr;
        if (target.normals) target.normals[at.normals] = target.options->ToHostNormal(normal);
        ++at.normals;
        return next;
    }
    return nullptr;
}

// One logical line of any kind.
void ReadLine(ObjReader::Chunk& chunk, const Target& target, std::string_view line, const char* start, Cursor& at) {
    const ImportOptions& options = *target.options;
    const char* p = line.data();
    const char* end = p + line.size();
    switch (ReadKeyword(p, end)) {
        case Keyword::Vertex: {
            Point3 position;
            std::string why;
            if (!ReadNumbers(p, end, &position.x, 3, "a vertex without three coordinates", why))
                return chunk.SetError(start, std::move(why));
            VertColor color;
            const bool colored = ReadVertexColor(p, end, color);
            if (!OnlyNumbersFollow(p, end, why)) return chunk.SetError(start, "a vertex line where " + why);
            if (at.verts >= chunk.vertBase + chunk.verts) return chunk.SetError(start, "a chunk that changed while read");
            target.verts[at.verts] = options.ToHostPosition(position);
            if (colored) {
                if (chunk.colors.empty()) chunk.colors.assign(chunk.verts, VertColor(1.0f, 1.0f, 1.0f));
                chunk.colors[at.verts - chunk.vertBase] = color;
            }
            ++at.verts;
            break;
        }
        case Keyword::TexVertex: {
            UVVert uv;
            std::string why;
            if (!ReadNumbers(p, end, &uv.x, 1, "a texture vertex without u", why)) return chunk.SetError(start, std::move(why));
            if (ReadWholeNumber(p, end, uv.y)) ReadWholeNumber(p, end, uv.z);
            if (!OnlyNumbersFollow(p, end, why)) return chunk.SetError(start, "a texture vertex line where " + why);
            if (target.tverts) target.tverts[at.tverts] = uv;
            ++at.tverts;
            break;
        }
        case Keyword::Normal: {
            Point3 normal;
            std::string why;
            if (!ReadNumbers(p, end, &normal.x, 3, "a normal without three coordinates", why))
                return chunk.SetError(start, std::move(why));
            if (!OnlyNumbersFollow(p, end, why)) return chunk.SetError(start, "a normal line where " + why);
            if (target.normals) target.normals[at.normals] = options.ToHostNormal(normal);
            ++at.normals;
            break;
        }
        case Keyword::Face:
            ReadFace(chunk, target, p, end, start, at.verts, at.tverts, at.normals, at.face,
                     DWORD(at.material) << FACE_MATID_SHIFT, at.smoothing);
            break;
        case Keyword::Smoothing: at.smoothing = ReadSmoothing(p, end); break;
        case Keyword::UseMtl: at.material = MaterialId(target, ReadRest(p, end)); break;
        case Keyword::MtlLib:
        case Keyword::Other: break;
    }
}

void ReadChunk(ObjReader::Chunk& chunk, const Target& target) {
    Cursor at{chunk.vertBase, chunk.tvertBase, chunk.normalBase, chunk.faceBase, chunk.startSmoothing,
              chunk.startMaterial ? MaterialId(target, *chunk.startMaterial) : MtlID(0)};
    const char* p = chunk.text.data();
    const char* const end = p + chunk.text.size();
    ObjLines lines(chunk.text);
    std::string_view line;
    const char* start = nullptr;
    while (p < end && !chunk.HasError()) {
        if (const char* next = ReadPlainLine(chunk, target, p, end, at)) {
            p = next;
            continue;
        }
        lines.Seek(p);
        lines.Next(line, start);
        ReadLine(chunk, target, line, start, at);
        p = lines.Rest();
    }
    if (!chunk.HasError() && (at.face != chunk.faceBase + chunk.faces || at.verts != chunk.vertBase + chunk.verts))
        chunk.SetError(chunk.text.data(), "a chunk that changed while read");
}

// The corners of one polygon, taken back from its fan: corner 0 and 1 from the first triangle,
// each further corner from a triangle's last.
struct PolygonCorners {
    std::vector<DWORD> v, t, n;
    std::vector<Point3> positions;

    // Corner k is slot Slot(k) of triangle first + Face(k).
    static uint64_t Face(uint32_t k) { return k < 2 ? 0 : k - 2; }
    static int Slot(uint32_t k) { return k < 2 ? static_cast<int>(k) : 2; }

    void GatherPositions(const Target& target, uint64_t first, uint32_t corners) {
        v.resize(corners);
        positions.resize(corners);
        for (uint32_t k = 0; k < corners; ++k) {
            v[k] = target.faces[first + Face(k)].v[Slot(k)];
            positions[k] = target.verts[v[k]];
        }
    }
    // Only for a polygon that is split anew.
    void GatherAttributes(const Target& target, uint64_t first, uint32_t corners) {
        t.resize(corners);
        n.resize(corners);
        for (uint32_t k = 0; k < corners; ++k) {
            if (target.tverts) t[k] = target.tvFaces[first + Face(k)].t[Slot(k)];
            if (target.normals) n[k] = static_cast<DWORD>(target.normalFaces[first + Face(k)].n[Slot(k)]);
        }
    }
};

// Splits again, inside its outline, every polygon of the chunk whose fan leaves it. Runs once all
// vertices are in place (a face may name vertices that later chunks read).
void SplitPolygons(const ObjReader::Chunk& chunk, const Target& target) {
    if (!chunk.hasPolygons) return;
    PolygonTriangulator triangulator;
    PolygonCorners corners;
    const DWORD defaultNormal = static_cast<DWORD>(target.numNormals);
    const uint64_t end = chunk.faceBase + chunk.faces;
    for (uint64_t first = chunk.faceBase; first < end;) {
        // A fan's first triangle shows edge A, its last edge C; a lone triangle shows both.
        uint64_t last = first;
        if (target.faces[first].flags & EDGE_A)
            while (last + 1 < end && !(target.faces[last].flags & EDGE_C)) ++last;
        const uint32_t count = static_cast<uint32_t>(last - first + 3);
        if (count > 3) {
            corners.GatherPositions(target, first, count);
            if (triangulator.Triangulate(corners.positions)) {
                corners.GatherAttributes(target, first, count);
                const DWORD kept = target.faces[first].flags & ~EDGE_ALL;
                uint64_t face = first;
                for (const PolygonTriangulator::Triangle& tri : triangulator.Triangles()) {
                    const uint32_t* c = tri.corner;
                    Face& f = target.faces[face];
                    f.setVerts(corners.v[c[0]], corners.v[c[1]], corners.v[c[2]]);
                    f.flags = kept | PolygonTriangulator::OutlineEdges(tri, count);
                    if (target.tverts) target.tvFaces[face].setTVerts(corners.t[c[0]], corners.t[c[1]], corners.t[c[2]]);
                    if (target.normals) {
                        MeshNormalFace& nf = target.normalFaces[face];
                        bool specified = true;
                        for (int k = 0; k < 3; ++k) {
                            nf.n[k] = static_cast<int32_t>(corners.n[c[k]]);
                            specified &= corners.n[c[k]] != defaultNormal;
                        }
                        nf.flags = specified ? MeshNormalFace::kSpecified : 0;
                    }
                    ++face;
                }
            }
        }
        first = last + 1;
    }
}

}  // namespace

ObjReader::ObjReader(const ByteSource& source, uint64_t begin, uint64_t end, const ImportOptions& options)
    : source(source), begin(begin), end(end), options(options) {}
ObjReader::ObjReader(std::string_view text, const ImportOptions& options)
    : ownSource(std::make_unique<TextSource>(text)), source(*ownSource), begin(0), end(text.size()), options(options) {}
ObjReader::~ObjReader() = default;

bool ObjReader::Fail(std::string reason) {
    error = std::move(reason);
    return false;
}

// Counted only for a reason's line number, so read in pieces again.
uint64_t ObjReader::NewlinesBefore(uint64_t offset) const {
    std::vector<char> piece(size_t(1) << 20);
    uint64_t lines = 0;
    for (uint64_t at = begin; at < offset;) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(piece.size(), offset - at));
        if (!source.ReadAt(at, size, piece.data())) break;
        lines += static_cast<uint64_t>(std::count(piece.data(), piece.data() + size, '\n'));
        at += size;
    }
    return lines;
}

// The first problem in file order, with its line number; a source that could not be read first.
bool ObjReader::ChunksOk() {
    if (std::any_of(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.readFailed; })) {
        const std::string problem = source.Problem();
        return Fail(problem.empty() ? "cannot read the file" : problem);
    }
    for (const Chunk& chunk : chunks) {
        if (!chunk.HasError()) continue;
        const uint64_t line = 1 + NewlinesBefore(chunk.offset) + chunk.errorLine;
        return Fail("line " + std::to_string(line) + ": " + chunk.errorText);
    }
    return true;
}

bool ObjReader::Scan(platform::Interrupter& progress) {
    chunks.clear();
    chunks.resize(LineChunkCount(begin, end));
    tbb::enumerable_thread_specific<std::vector<char>> buffers;
    const auto scan = [&](size_t i) {
        Chunk& chunk = chunks[i];
        SourceChunk piece;
        if (!ReadLineChunk(source, begin, end, i, buffers.local(), piece)) {
            chunk.readFailed = true;
            return;
        }
        chunk.offset = piece.offset;
        chunk.text = piece.text;
        ScanChunk(chunk);
        chunk.Settle();
        chunk.size = piece.text.size();
    };
    if (!ForEachChunk(chunks.size(), progress, 5, 20, scan)) return Fail("cancelled");
    if (!ChunksOk()) return false;

    // Running totals give each chunk its first elements and the state it starts in.
    const std::string* material = nullptr;
    DWORD smoothing = 0;
    numVerts = numTVerts = numNormals = numFaces = 0;
    libraries.clear();
    for (Chunk& chunk : chunks) {
        chunk.vertBase = numVerts;
        chunk.tvertBase = numTVerts;
        chunk.normalBase = numNormals;
        chunk.faceBase = numFaces;
        chunk.startMaterial = material;
        chunk.startSmoothing = smoothing;
        numVerts += chunk.verts;
        numTVerts += chunk.tverts;
        numNormals += chunk.normals;
        numFaces += chunk.faces;
        if (chunk.hasMaterial) material = &chunk.material;
        if (chunk.hasSmoothing) smoothing = chunk.smoothing;
        for (std::string& library : chunk.libraries) libraries.push_back(std::move(library));
    }
    if (std::max({numVerts, numTVerts, numNormals, numFaces}) > kMaxElements)
        return Fail("more elements than a mesh can hold");
    if (numVerts == 0) return Fail("no vertices");
    return true;
}

bool ObjReader::Read(Mesh& mesh, const std::vector<std::string>& materialNames, platform::Interrupter& progress) {
    std::unordered_map<std::string_view, MtlID> materialIds;
    for (size_t i = 0; i < materialNames.size(); ++i)
        materialIds.emplace(materialNames[i], static_cast<MtlID>(std::min<size_t>(i, kMaxMaterialId)));

    const bool withTVerts = options.uvs && numTVerts > 0;
    const bool withNormals = options.normals && numNormals > 0;
    // Sizing allocates without writing: every element is written once by the chunks below.
    MeshNormalSpec* normalSpec = withNormals ? mesh.SpecifyNormals() : nullptr;
    mesh.setNumFaces(static_cast<int>(numFaces));
    mesh.setNumVerts(static_cast<int>(numVerts));
    if (normalSpec) {
        normalSpec->SetNumNormals(static_cast<int>(numNormals));
        normalSpec->SetNumFaces(static_cast<int>(numFaces));
    }
    if (withTVerts) {
        mesh.setNumMapVerts(1, static_cast<int>(numTVerts));
        mesh.setNumMapFaces(1, static_cast<int>(numFaces));
    }
    Target target{.options = &options,
                  .verts = mesh.verts.data(),
                  .faces = mesh.faces.data(),
                  .tverts = withTVerts ? mesh.mapVerts(1) : nullptr,
                  .tvFaces = withTVerts ? mesh.mapFaces(1) : nullptr,
                  .normals = normalSpec ? normalSpec->GetNormalArray() : nullptr,
                  .normalFaces = normalSpec ? normalSpec->GetFaceArray() : nullptr,
                  .numVerts = numVerts,
                  .numTVerts = numTVerts,
                  .numNormals = numNormals,
                  .materialIds = &materialIds};

    tbb::enumerable_thread_specific<std::vector<char>> buffers;
    const auto read = [&](size_t i) {
        Chunk& chunk = chunks[i];
        std::vector<char>& buffer = buffers.local();
        buffer.resize(chunk.size);
        if (chunk.size > 0 && !source.ReadAt(chunk.offset, chunk.size, buffer.data())) {
            chunk.readFailed = true;
            return;
        }
        chunk.text = std::string_view(buffer.data(), buffer.size());
        ReadChunk(chunk, target);
        chunk.Settle();
    };
    if (!ForEachChunk(chunks.size(), progress, 20, 93, read)) return Fail("cancelled");
    if (!ChunksOk()) return false;
    if (!ForEachChunk(chunks.size(), progress, 93, 96, [&](size_t i) { SplitPolygons(chunks[i], target); }))
        return Fail("cancelled");

    // One default element for the corners that have none of an attribute the mesh carries.
    const auto usesDefault = [this](bool Chunk::*flag) {
        return std::any_of(chunks.begin(), chunks.end(), [flag](const Chunk& c) { return c.*flag; });
    };
    if (withTVerts && usesDefault(&Chunk::usesDefaultTVert)) {
        mesh.setNumMapVerts(1, static_cast<int>(numTVerts + 1), true);
        mesh.mapVerts(1)[numTVerts] = UVVert(0.0f, 0.0f, 0.0f);
    }
    if (normalSpec && usesDefault(&Chunk::usesDefaultNormal)) {
        normalSpec->SetNumNormals(static_cast<int>(numNormals + 1));
        normalSpec->Normal(static_cast<int>(numNormals)) = Point3(0.0f, 0.0f, 1.0f);
    }
    if (ReportPercent(progress, 97)) return Fail("cancelled");

    // Vertex colours: white where a vertex has none; the colour faces are the geometry faces.
    if (std::any_of(chunks.begin(), chunks.end(), [](const Chunk& c) { return !c.colors.empty(); })) {
        mesh.setMapSupport(VERTEX_COLOR_CHANNEL);
        mesh.setNumVertCol(static_cast<int>(numVerts));
        mesh.setNumVCFaces(static_cast<int>(numFaces));
        VertColor* colors = mesh.vertCol();
        TVFace* colorFaces = mesh.vcFace();
        const Face* faces = mesh.faces.data();
        tbb::parallel_for(size_t(0), chunks.size(), [&](size_t i) {
            const Chunk& chunk = chunks[i];
            if (chunk.colors.empty())
                std::fill_n(colors + chunk.vertBase, chunk.verts, VertColor(1.0f, 1.0f, 1.0f));
            else
                std::copy(chunk.colors.begin(), chunk.colors.end(), colors + chunk.vertBase);
            for (uint64_t f = chunk.faceBase; f < chunk.faceBase + chunk.faces; ++f)
                colorFaces[f].setTVerts(faces[f].v[0], faces[f].v[1], faces[f].v[2]);
        });
    }
    // A file cut short during the vertices would otherwise pass for a point cloud.
    char last = '\n';
    if (!source.ReadAt(end - 1, 1, &last)) return Fail(source.Problem());
    const bool endsInsideLine = last != '\n';
    if (numFaces == 0 && endsInsideLine) return Fail("no faces, and the last line has no line end: the file looks cut short");
    warnings.clear();
    if (numFaces == 0) warnings.emplace_back("no faces: read as a point cloud");
    if (endsInsideLine) warnings.emplace_back("the last line has no line end: the file may be cut short");
    mesh.InvalidateGeomCache();
    return true;
}

}  // namespace importers
