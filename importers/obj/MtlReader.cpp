/*
 * Turns MTL text into material records in one pass over its logical lines. Each newmtl opens a
 * record, and the statements after it fill that record until the next one. Roughness can come from
 * Pr or Ns in any order, so both are noted in Pending and Finish settles the value when the record
 * is complete. Records and names grow together, which lets a caller use a name's position as the
 * position of its material.
 */
#include "importers/obj/MtlReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "importers/common/FolderPaths.h"
#include "importers/common/TextTokens.h"
#include "importers/obj/ObjLines.h"
#include "platform/Text.h"

namespace importers {
namespace {

// Only word is folded to lower case, so keyword has to be given in lower case: "Map_Kd" matches
// "map_kd".
bool Is(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != keyword[i]) return false;
    return true;
}

// "r [g b]": one value stands for grey.
bool ReadColor(const char* p, const char* end, Color& out) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (!ReadNumber(p, end, r)) return false;
    // "0.5" gives 0.5 for all three, while "0.5 0.2" is refused. out is written only after this,
    // so a refused colour leaves the old one in place.
    if (!ReadNumber(p, end, g)) g = b = r;
    else if (!ReadNumber(p, end, b)) return false;
    out = {r, g, b};
    return true;
}

// Up to three numbers into u, v, w; at least one.
void ReadUvw(const char*& p, const char* end, float& u, float& v, float& w) {
    // Reading stops at the first thing that is not a number, without moving past it: for "2 2
    // wood.png" u and v become 2, w keeps its value and p stays before the file name.
    if (ReadNumber(p, end, u) && ReadNumber(p, end, v)) ReadNumber(p, end, w);
}

// "[options] file": -o and -s become the offsets and tilings, -bm the amount; the options of
// the format that the records cannot hold are skipped with their arguments.
bool ReadTexture(const char* p, const char* end, std::wstring_view folder, TextureRecord& texture) {
    // Looks ahead with q, so that p is still at the file name when no further option follows.
    for (;;) {
        const char* q = SkipBlanks(p, end);
        if (q >= end || *q != '-') break;
        const std::string_view option = ReadToken(p, end);
        float ignored[3];
        if (option == "-o") {
            ReadUvw(p, end, texture.uOffset, texture.vOffset, texture.wOffset);
        } else if (option == "-s") {
            ReadUvw(p, end, texture.uTiling, texture.vTiling, texture.wTiling);
        } else if (option == "-t") {
            // Arguments without a use are still read; left in place, they would end the loop and
            // become part of the file name.
            ReadUvw(p, end, ignored[0], ignored[1], ignored[2]);
        } else if (option == "-bm") {
            ReadNumber(p, end, texture.amount);
        } else if (option == "-boost" || option == "-texres") {
            ReadNumber(p, end, ignored[0]);
        } else if (option == "-mm") {
            ReadNumber(p, end, ignored[0]);
            ReadNumber(p, end, ignored[1]);
        } else if (option == "-blendu" || option == "-blendv" || option == "-clamp" || option == "-cc" ||
                   option == "-imfchan" || option == "-type") {
            ReadToken(p, end);
        }
    }
    // Takes the whole rest of the line, as a file name may contain blanks.
    const std::wstring file = platform::Utf8ToWide(ReadRest(p, end));
    if (file.empty()) return false;
    texture.file = InFolder(folder, file);
    return true;
}

// The texture kind of a map statement; 0 for none. map_Ns gives way to map_Pr.
int TextureKind(std::string_view word) {
    // The kind is also the index into the record's textures; no map uses 0, which leaves it free
    // to mean none.
    if (Is(word, "map_kd")) return 1;
    if (Is(word, "map_pr") || Is(word, "map_ns")) return 3;
    if (Is(word, "map_ke")) return 5;
    if (Is(word, "map_ks")) return 6;
    if (Is(word, "bump") || Is(word, "map_bump") || Is(word, "norm")) return 8;
    if (Is(word, "map_pm")) return 9;
    if (Is(word, "map_d")) return 11;
    return 0;
}

// The state of the record being read until its roughness is settled.
struct Pending {
    bool hasPr = false, hasNs = false, hasMapPr = false;
    float ns = 0.0f;
};

void Finish(MaterialRecord& record, const Pending& pending) {
    // Pr wins wherever it stands in the material. With Ns 250 alone the roughness is 1 -
    // sqrt(0.25) = 0.5; with neither, valueA keeps its default.
    if (!pending.hasPr && pending.hasNs) record.valueA = RoughnessFromNs(pending.ns);
}

}  // namespace


void ReadMtl(std::string_view text, std::wstring_view folder, std::vector<MaterialRecord>& materials,
             std::vector<std::string>& names) {
    ObjLines lines(text);
    std::string_view line;
    const char* start = nullptr;
    MaterialRecord* record = nullptr;
    Pending pending;
    while (lines.Next(line, start)) {
        const char* p = line.data();
        const char* end = p + line.size();
        const std::string_view word = ReadToken(p, end);
        if (Is(word, "newmtl")) {
            // Has to come before emplace_back, which may move the records and leave this pointer
            // dangling.
            if (record) Finish(*record, pending);
            const std::string_view name = ReadRest(p, end);
            materials.emplace_back().name = platform::Utf8ToWide(name);
            names.emplace_back(name);
            record = &materials.back();
            pending = {};
            continue;
        }
        // Statements before the first newmtl belong to no material.
        if (!record) continue;
        float value = 0.0f;
        if (Is(word, "kd")) {
            ReadColor(p, end, record->colorA);
        } else if (Is(word, "ks")) {
            ReadColor(p, end, record->colorB);
        } else if (Is(word, "ke")) {
            // valueB follows the colour: 0 for black, 1 for anything else.
            if (ReadColor(p, end, record->colorC))
                record->valueB = record->colorC == Color(0.0f, 0.0f, 0.0f) ? 0.0f : 1.0f;
        } else if (Is(word, "ni")) {
            ReadNumber(p, end, record->valueC);
        } else if (Is(word, "pr")) {
            if (ReadNumber(p, end, value)) {
                record->valueA = std::clamp(value, 0.0f, 1.0f);
                pending.hasPr = true;
            }
        } else if (Is(word, "ns")) {
            if (ReadNumber(p, end, value)) {
                pending.ns = value;
                pending.hasNs = true;
            }
        } else if (const int kind = TextureKind(word)) {
            const bool isMapNs = Is(word, "map_ns");
            // Only this order needs a check: a map_Pr that comes after map_Ns simply replaces it.
            if (isMapNs && pending.hasMapPr) continue;
            // Starts from a fresh record, so a repeated map inherits no offsets or tilings, and
            // one without a file name leaves the earlier texture alone.
            TextureRecord texture;
            if (!ReadTexture(p, end, folder, texture)) continue;
            record->textures[kind] = texture;
            if (kind == 3 && !isMapNs) pending.hasMapPr = true;
        }
    }
    // No newmtl follows the last material, so it is settled here.
    if (record) Finish(*record, pending);
}

}  // namespace importers
