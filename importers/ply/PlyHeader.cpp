/*
 * Turns the text at the start of a PLY file into a Header. ParseHeader goes line by line, cuts
 * each line into words and acts on the first one: a property joins the element declared last, and
 * both keep file order, which the binary reader relies on when it steps through a record.
 * Malformed known lines end the parse through Fail, while unknown ones only add a warning. The
 * remaining functions give the body readers record sizes, property lookup and wording for their
 * errors.
 */
#include "importers/ply/PlyHeader.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace ply {

namespace {

struct TypeName {
    const char* name;
    Type type;
};

// Both spellings of a type, such as uchar and uint8, map to one Type, so later code needs no
// aliases.
constexpr TypeName kTypeNames[] = {
    {"char", Type::Int8},     {"int8", Type::Int8},       {"uchar", Type::UInt8},    {"uint8", Type::UInt8},
    {"short", Type::Int16},   {"int16", Type::Int16},     {"ushort", Type::UInt16},  {"uint16", Type::UInt16},
    {"int", Type::Int32},     {"int32", Type::Int32},     {"uint", Type::UInt32},    {"uint32", Type::UInt32},
    {"float", Type::Float32}, {"float32", Type::Float32}, {"double", Type::Float64}, {"float64", Type::Float64},
};

// Matches the whole word, case included; on failure type keeps its former value.
bool ParseType(std::string_view text, Type& type) {
    for (const TypeName& t : kTypeNames) {
        if (text == t.name) {
            type = t.type;
            return true;
        }
    }
    return false;
}

// Splits one header line into words separated by blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start equal to i, and the test keeps them from adding an empty
        // word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Starts from a fresh result, so ok stays false and any header or warnings gathered so far are
// dropped.
HeaderResult Fail(std::string error) {
    HeaderResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

size_t SizeOf(Type type) {
    switch (type) {
        case Type::Int8:
        case Type::UInt8: return 1;
        case Type::Int16:
        case Type::UInt16: return 2;
        case Type::Int32:
        case Type::UInt32:
        case Type::Float32: return 4;
        case Type::Float64: return 8;
    }
    return 0;
}

bool IsInteger(Type type) { return type != Type::Float32 && type != Type::Float64; }

// Sums the sizes without padding: three floats and three uchars give 12 + 3 = 15. An element
// without properties also yields 0, so callers must check for that before taking 0 to mean a list.
size_t Element::FixedStride() const {
    size_t stride = 0;
    for (const Property& p : properties) {
        if (p.isList) return 0;
        stride += SizeOf(p.type);
    }
    return stride;
}

std::string Element::Claimed() const {
    std::string plural = name == "vertex" ? "vertices" : name + "s";
    return std::to_string(count) + " " + (count == 1 ? name : plural);
}

std::string IndexOutOfRange(int64_t record, int64_t index, uint64_t vertices) {
    return "face record " + std::to_string(record) + ": vertex index " + std::to_string(index) + " out of range (" +
           std::to_string(vertices) + (vertices == 1 ? " vertex)" : " vertices)");
}

// With duplicate names the first property wins.
int Element::Find(const char* propertyName) const {
    for (size_t i = 0; i < properties.size(); ++i)
        if (properties[i].name == propertyName) return static_cast<int>(i);
    return -1;
}

HeaderResult ParseHeader(std::span<const char> file) {
    const std::string_view text(file.data(), file.size());
    size_t pos = 0;
    bool first = true, haveFormat = false;
    size_t lines = 0;
    HeaderResult result;
    Header& header = result.header;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // Even end_header needs its newline, because the body offset is counted from the byte
        // after it.
        if (end == std::string_view::npos) return Fail("the header has no end_header line");
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lines;
        // Drops the carriage return of a CRLF ending, which would otherwise stick to the last
        // word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = Words(line);
        if (first) {
            if (words.size() != 1 || words[0] != "ply") return Fail("not a PLY file");
            first = false;
            continue;
        }
        if (!words.empty() && words[0] == "comment") {
            // Searches from the end of the keyword, so "comment  made by x" keeps "made by x" with
            // its inner spacing; a bare "comment" stores an empty string.
            const size_t text = line.find_first_not_of(" \t", words[0].data() + words[0].size() - line.data());
            header.comments.emplace_back(text == std::string_view::npos ? std::string_view() : line.substr(text));
            continue;
        }
        if (words.empty() || words[0] == "obj_info") continue;
        const std::string_view key = words[0];
        if (key == "format") {
            if (words.size() < 2) return Fail("format line without an encoding");
            if (words[1] == "ascii") header.encoding = Encoding::Ascii;
            else if (words[1] == "binary_little_endian") header.encoding = Encoding::BinaryLittleEndian;
            else if (words[1] == "binary_big_endian") header.encoding = Encoding::BinaryBigEndian;
            else return Fail("unknown encoding " + std::string(words[1]));
            haveFormat = true;
        } else if (key == "element") {
            if (words.size() != 3) return Fail("malformed element line");
            Element element;
            element.name = words[1];
            const char* b = words[2].data();
            const auto [ptr, ec] = std::from_chars(b, b + words[2].size(), element.count);
            // An unsigned parse refuses a minus sign and reports overflow through ec; the ptr test
            // refuses trailing characters, as in "12x".
            if (ec != std::errc() || ptr != b + words[2].size()) return Fail("bad element count");
            header.elements.push_back(std::move(element));
        } else if (key == "property") {
            if (header.elements.empty()) return Fail("property before any element");
            Property p;
            if (words.size() == 5 && words[1] == "list") {
                p.isList = true;
                // The count must be an integer type because it gives the list's length; items may
                // be of any type.
                if (!ParseType(words[2], p.countType) || !IsInteger(p.countType) || !ParseType(words[3], p.type))
                    return Fail("bad list property types");
                p.name = words[4];
            } else if (words.size() == 3) {
                if (!ParseType(words[1], p.type)) return Fail("unknown property type " + std::string(words[1]));
                p.name = words[2];
            } else {
                return Fail("malformed property line");
            }
            header.elements.back().properties.push_back(std::move(p));
        } else if (key == "end_header") {
            // The format line may stand anywhere before this point, and a repeated one replaces
            // the encoding.
            if (!haveFormat) return Fail("the header has no format line");
            header.bodyOffset = pos;
            header.bodyLine = lines + 1;
            result.ok = true;
            return result;
        } else {
            // Old exporters write free text ("Created by ...") where other readers pass it over.
            result.warnings.push_back("line " + std::to_string(lines) + ": unknown header line ignored: " +
                                      std::string(line.substr(0, 80)));
        }
    }
    return Fail(first ? "not a PLY file" : "the header has no end_header line");
}

}  // namespace ply
