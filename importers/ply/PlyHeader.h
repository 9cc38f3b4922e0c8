#pragma once
// The header of a PLY file: encoding, elements with their counts and properties, and where the
// body starts. Parsing checks the header only; the body is the readers' business.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ply {

enum class Encoding { Ascii, BinaryLittleEndian, BinaryBigEndian };

enum class Type : uint8_t { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

// Bytes of one value of type in a binary body.
size_t SizeOf(Type type);
bool IsInteger(Type type);

struct Property {
    std::string name;
    Type type = Type::Float32;  // the item type for a list
    bool isList = false;
    Type countType = Type::UInt8;  // lists only
};

struct Element {
    std::string name;
    uint64_t count = 0;
    std::vector<Property> properties;

    // Bytes of one binary record when no property is a list, else 0.
    size_t FixedStride() const;
    // The element's count with its name, for reasons: "2000000000 vertices", "3 faces", "1 edge".
    std::string Claimed() const;
    // The index of the property with that name, or -1.
    int Find(const char* propertyName) const;
};

struct Header {
    Encoding encoding = Encoding::Ascii;
    std::vector<Element> elements;
    std::vector<std::string> comments;  // the text after "comment ", in order (writers name themselves there)
    size_t bodyOffset = 0;  // first byte after the end_header line
    size_t bodyLine = 0;    // the line number (from 1) the body starts on, for ascii reasons
};

struct HeaderResult {
    bool ok = false;
    std::string error;  // why the header was refused
    std::vector<std::string> warnings;  // lines that were passed over
    Header header;
};

// "face record 4: vertex index 99 out of range (3 vertices)"; records count from 0.
std::string IndexOutOfRange(int64_t record, int64_t index, uint64_t vertices);

HeaderResult ParseHeader(std::span<const char> file);

}  // namespace ply
