/*
 * Builds small OBJ, PLY and STL files in memory, shaped like exporter output, and pairs each with
 * the counts a reader is expected to find. GridPoint supplies the wavy grid behind the OBJ grid,
 * PLY and remesh files; the STL files share two tetrahedra, and the strip and the plate are laid
 * out where they are written. Expected counts come from the shape's constants, not from parsing
 * the text, so a changed shape needs its counts changed too. Faces are counted as triangles.
 * Nothing reaches the disk until WriteExporterFiles is called.
 */
#include "tests/support/ExporterFixtures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <tuple>

namespace {

constexpr int kSide = 5;                               // grid vertices per row
constexpr int kGridVerts = kSide * kSide;              // 25
constexpr int kGridQuads = (kSide - 1) * (kSide - 1);  // 16
constexpr int kCapCorners = 6;                         // the hexagon

// All arguments arrive as double, so formats must use floating conversions; whole numbers are
// printed with %.0f. Unused trailing arguments are ignored by snprintf, and text past 159
// characters would be cut.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

struct Vec {
    double x = 0, y = 0, z = 0;
};

// A wave that reaches one more row every frame (1-based): flat in frame 1, so the exporter's
// distinct normals grow in number from frame to frame (1, 2, 4, 5 ...).
Vec GridPoint(int i, int j, int frame) {
    const double x = i * 0.25, y = j * 0.25;
    // In frame 3 rows 0 and 1 are displaced and rows 2 to 4 stay at 0; from frame 6 on every row
    // is. The height does not depend on i, so a row shares one height and one normal.
    return {x, y, j < frame - 1 ? 0.1 * std::sin(3.0 * y + 0.5 * frame) : 0.0};
}

// Takes the slopes from the neighbouring points and scales (-dx, -dy, 1) to unit length, the
// upward normal of a height field. Clamping keeps the neighbours of border points inside the grid.
Vec GridNormal(int i, int j, int frame) {
    const double h = 0.25;
    const auto at = [&](int a, int b) {
        return GridPoint(std::clamp(a, 0, kSide - 1), std::clamp(b, 0, kSide - 1), frame);
    };
    // Frame 2 lifts row 0 alone, so rows 0 and 1 get the same tilt and rows 2 to 4 point straight
    // up: two distinct normals.
    const double dx = (at(i + 1, j).z - at(i - 1, j).z) / (2 * h),
                 dy = (at(i, j + 1).z - at(i, j - 1).z) / (2 * h);
    const double length = std::sqrt(dx * dx + dy * dy + 1.0);
    return {-dx / length + 0.0, -dy / length + 0.0, 1.0 / length};  // + 0.0: no "-0.0000
}

// Corners run counter-clockwise seen from +z around (0.5, 0.5) at height 0.5, starting with k = 0
// at (0.75, 0.5, 0.5), so the cap's normal is +z.
Vec CapPoint(int k) {
    const double angle = k * 3.14159265358979323846 / 3.0;
    return {0.5 + 0.25 * std::cos(angle), 0.5 + 0.25 * std::sin(angle), 0.5};
}

// Different spellings of one mesh: the style changes line ends, a leading mark, filler lines or
// the way indices are written, but not the geometry, so the expected counts hold for all of them.
enum class ObjStyle { Plain, CrLf, ByteOrderMark, CommentsEverywhere, NegativeIndices };

// One frame as an exporter writes it: header comments, mtllib, the grid object with quads and
// `s off`, the cap group with a hexagon and `s 1`; only the distinct normals (as printed with four
// decimals) are written. fileNormals gives how many vn lines there are.
std::string ObjFrame(int frame, const std::string& mtl, ObjStyle style, int& fileNormals) {
    std::vector<std::string> lines = {"# exporter-shaped OBJ, frame " + std::to_string(frame),
                                      "# two objects, one material file per frame", "mtllib " + mtl,
                                      "o Grid"};
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const Vec p = GridPoint(i, j, frame);
            lines.push_back(Format("v %.6f %.6f %.6f", p.x, p.y, p.z));
        }
    for (int k = 0; k < kCapCorners; ++k) {
        const Vec p = CapPoint(k);
        lines.push_back(Format("v %.6f %.6f %.6f", p.x, p.y, p.z));
    }
    // The vt lines follow the order of the v lines, 31 of each, which is why corner can use one
    // number for both position and texture coordinate.
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) lines.push_back(Format("vt %.6f %.6f", i / 4.0, j / 4.0));
    // The cap's vt lines have three components and the grid's have two, so a reader meets both
    // forms in one file.
    for (int k = 0; k < kCapCorners; ++k)
        lines.push_back(Format("vt %.6f %.6f %.6f", 0.5 + 0.5 * std::cos(k), 0.5, 0.0));
    // Distinct normals in order of first use, as exporters that deduplicate them write.
    std::map<std::string, int> normalIndex;
    // For each grid vertex, counted from 0, the number of its vn line, counted from 1.
    std::vector<int> gridNormal(kGridVerts);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const Vec n = GridNormal(i, j, frame);
            const std::string line = Format("vn %.4f %.4f %.4f", n.x, n.y, n.z);
            // The size is read before the insertion, so the first normal gets 1. A text already in
            // the map keeps its old number and adds no line, which makes the printed form, not the
            // exact value, decide what counts as equal.
            const auto [it, added] =
                normalIndex.emplace(line, static_cast<int>(normalIndex.size()) + 1);
            if (added) lines.push_back(line);
            gridNormal[j * kSide + i] = it->second;
        }
    // While a grid row is still flat, as in frame 3, this text is already in the map and the cap
    // shares that row's normal. In frame 5 every row is tilted, so the cap adds its own line.
    const auto [capIt, capAdded] =
        normalIndex.emplace("vn 0.0000 0.0000 1.0000", static_cast<int>(normalIndex.size()) + 1);
    if (capAdded) lines.push_back(capIt->first);
    const int capNormal = capIt->second;
    fileNormals = static_cast<int>(normalIndex.size());
    const int totalVerts = kGridVerts + kCapCorners, totalNormals = fileNormals;

    // Negative indices count back from the last line written so far, so vertex 31 of 31 becomes -1
    // and vertex 1 becomes -31. This works with fixed totals because every v, vt and vn line comes
    // before the first face.
    const auto corner = [&](int v, int n) {
        if (style == ObjStyle::NegativeIndices)
            return std::to_string(v - totalVerts - 1) + "/" + std::to_string(v - totalVerts - 1) +
                   "/" + std::to_string(n - totalNormals - 1);
        return std::to_string(v) + "/" + std::to_string(v) + "/" + std::to_string(n);
    };
    lines.push_back("usemtl Ground");
    lines.push_back("s off");
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i) {
            // OBJ counts from 1: the first quad is 1 2 7 6, counter-clockwise seen from +z. The
            // normals are looked up with a - 1 because gridNormal counts from 0.
            const int a = j * kSide + i + 1, b = a + 1, c = a + kSide + 1, d = a + kSide;
            lines.push_back("f " + corner(a, gridNormal[a - 1]) + " " +
                            corner(b, gridNormal[b - 1]) + " " + corner(c, gridNormal[c - 1]) +
                            " " + corner(d, gridNormal[d - 1]));
        }
    lines.push_back("g Cap");
    lines.push_back("usemtl Cap");
    lines.push_back("s 1");
    std::string hexagon = "f";
    for (int k = 0; k < kCapCorners; ++k) hexagon += " " + corner(kGridVerts + k + 1, capNormal);
    lines.push_back(hexagon);

    std::string text = style == ObjStyle::ByteOrderMark ? "\xEF\xBB\xBF" : "";
    // The entries of lines carry no line end of their own; it is added here, so one style decides
    // it for the whole file.
    const std::string end = style == ObjStyle::CrLf ? "\r\n" : "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        // Even entries get a numbered comment above them and odd ones a blank line, so filler also
        // falls between the v, vn and f lines.
        if (style == ObjStyle::CommentsEverywhere)
            text += (i % 2 ? "\n" : "# line " + std::to_string(i) + "\n");
        text += lines[i] + end;
    }
    if (style == ObjStyle::CommentsEverywhere) text += "\n# end of file\n\n";
    return text;
}

// The names Ground and Cap must match the usemtl lines in ObjFrame. Only the first comment depends
// on the frame; the materials themselves stay the same through a sequence.
std::string Mtl(int frame) {
    return "# exporter-shaped MTL, frame " + std::to_string(frame) +
           "\n# Material Count: 2\n\nnewmtl Ground\nNs 250.000000\nKa 1.000000 1.000000 1.000000\n"
           "Kd 0.800000 0.800000 0.800000\nKs 0.500000 0.500000 0.500000\nKe 0.000000 0.000000 "
           "0.000000\n"
           "Ni 1.450000\nd 1.000000\nillum 2\n\nnewmtl Cap\nNs 96.078431\nKd 0.640000 0.100000 "
           "0.100000\n"
           "Ks 0.500000 0.500000 0.500000\nNi 1.000000\nd 1.000000\nillum 2\nmap_Kd cap.png\n";
}

ExporterFixture ObjFixture(const std::string& family, const std::string& name, int frame,
                           ObjStyle style) {
    ExporterFixture f;
    f.family = family;
    // obj/grid_plain.obj gives the stem obj/grid_plain and the mtllib name grid_plain.mtl. The
    // folder is dropped there because the reference is relative to the OBJ file, while the
    // companion keeps it. A name without a slash works too, since npos + 1 is 0.
    const std::string stem = name.substr(0, name.rfind('.'));
    const std::string mtl = stem.substr(stem.rfind('/') + 1) + ".mtl";
    int fileNormals = 0;
    f.file = {name, ObjFrame(frame, mtl, style, fileNormals)};
    f.companions = {{stem + ".mtl", Mtl(frame)}};
    f.vertices = kGridVerts + kCapCorners;
    // 16 quads give 32 triangles and the hexagon gives 4 more, 36 in all.
    f.faces = 2 * kGridQuads + (kCapCorners - 2);
    f.normals = f.uvs = true;
    f.materials = 2;
    return f;
}

// ---- PLY -------------------------------------------------------------------------------------

enum class Encoding { Ascii, Little, Big };

struct PlyProperty {
    std::string type;  // as written in the header
    std::string name;
};

// One way of writing the grid as PLY. The vertex list drives both the header and the data in
// PlyFile, so the two agree on types and order; the name becomes the file name.
struct PlyStyle {
    std::string name;
    Encoding encoding;
    std::vector<PlyProperty> vertex;  // in file order
    std::string countType, indexType, listName;
    std::string comment;
    bool edgeElement = false;  // an extra element that importers skip
};

// Appends one value in the named PLY type, as text or as raw bytes. Separators are left to the
// caller, since only the ASCII form has them.
void Put(std::string& out, Encoding encoding, const std::string& type, double value) {
    if (encoding == Encoding::Ascii) {
        // A type counts as an integer unless its name contains float or is double. Integers are
        // cut towards zero, and nine significant digits are enough to read a float back exactly.
        const bool integer = type.find("float") == std::string::npos && type != "double";
        out += integer ? std::to_string(static_cast<long long>(value)) : Format("%.9g", value);
        return;
    }
    char bytes[8];
    size_t size = 0;
    const auto store = [&](auto v) {
        size = sizeof v;
        std::memcpy(bytes, &v, size);
    };
    if (type == "char" || type == "int8")
        store(static_cast<int8_t>(value));
    else if (type == "uchar" || type == "uint8")
        store(static_cast<uint8_t>(value));
    else if (type == "short" || type == "int16")
        store(static_cast<int16_t>(value));
    else if (type == "ushort" || type == "uint16")
        store(static_cast<uint16_t>(value));
    else if (type == "int" || type == "int32")
        store(static_cast<int32_t>(value));
    else if (type == "uint" || type == "uint32")
        store(static_cast<uint32_t>(value));
    else if (type == "float" || type == "float32")
        store(static_cast<float>(value));
    else
        store(value);
    // Bytes are reversed only when the file's order differs from the machine's. On a little-endian
    // machine the int 4 is held as 04 00 00 00 and goes into a big-endian file as 00 00 00 04.
    if ((encoding == Encoding::Big) != (std::endian::native == std::endian::big))
        for (size_t i = 0; i < size / 2; ++i) std::swap(bytes[i], bytes[size - 1 - i]);
    out.append(bytes, size);
}

// Looks a value up by property name, so a style can put its properties in any order. Frame 3 is
// the one the single OBJ files use too, which gives both formats the same grid.
double VertexValue(const std::string& property, int i, int j) {
    const Vec p = GridPoint(i, j, 3);
    const Vec n = GridNormal(i, j, 3);
    if (property == "x") return p.x;
    if (property == "y") return p.y;
    if (property == "z") return p.z;
    if (property == "nx") return n.x;
    if (property == "ny") return n.y;
    if (property == "nz") return n.z;
    if (property == "s" || property == "u" || property == "texture_u") return i / 4.0;
    if (property == "t" || property == "v" || property == "texture_v") return j / 4.0;
    // i and j reach 4, so red and green end at 160 and fit a uchar.
    if (property == "red") return 40 * i;
    if (property == "green") return 40 * j;
    if (property == "blue") return 200;
    if (property == "alpha") return 255;
    return 0.5;  // quality, confidence and the like
}

// The data must follow the header's order: vertices, faces, then the optional edge. Binary values
// are packed with nothing between them, so a reader finds its place by the declared types alone.
std::string PlyFile(const PlyStyle& style) {
    std::string out = "ply\n";
    out += style.encoding == Encoding::Ascii    ? "format ascii 1.0\n"
           : style.encoding == Encoding::Little ? "format binary_little_endian 1.0\n"
                                                : "format binary_big_endian 1.0\n";
    out += "comment " + style.comment + "\n";
    out += "element vertex " + std::to_string(kGridVerts) + "\n";
    for (const PlyProperty& p : style.vertex) out += "property " + p.type + " " + p.name + "\n";
    out += "element face " + std::to_string(kGridQuads) + "\n";
    out += "property list " + style.countType + " " + style.indexType + " " + style.listName + "\n";
    if (style.edgeElement) out += "element edge 1\nproperty int vertex1\nproperty int vertex2\n";
    out += "end_header\n";
    const bool ascii = style.encoding == Encoding::Ascii;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            for (size_t k = 0; k < style.vertex.size(); ++k) {
                if (ascii && k) out += ' ';
                Put(out, style.encoding, style.vertex[k].type,
                    VertexValue(style.vertex[k].name, i, j));
            }
            if (ascii) out += '\n';
        }
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i) {
            const int a = j * kSide + i;
            // PLY counts vertices from 0, so the first quad is 0 1 6 5, the same corners and
            // turning direction as in the OBJ files.
            const int corners[4] = {a, a + 1, a + kSide + 1, a + kSide};
            Put(out, style.encoding, style.countType, 4);
            for (int c : corners) {
                if (ascii) out += ' ';
                Put(out, style.encoding, style.indexType, c);
            }
            if (ascii) out += '\n';
        }
    // The extra element comes last, so its bytes are left over once the faces have been read.
    if (style.edgeElement) {
        Put(out, style.encoding, "int", 0);
        if (ascii) out += ' ';
        Put(out, style.encoding, "int", 1);
        if (ascii) out += '\n';
    }
    return out;
}

std::vector<PlyStyle> PlyStyles() {
    const auto props = [](const std::string& type, std::initializer_list<const char*> names) {
        std::vector<PlyProperty> out;
        for (const char* n : names) out.push_back({type, n});
        return out;
    };
    // The first list is taken by value because it is extended and returned.
    const auto join = [](std::vector<PlyProperty> a, const std::vector<PlyProperty>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    return {
        // Positions and a uchar/int list only, the plainest kind.
        {"ascii_float_positions", Encoding::Ascii, props("float", {"x", "y", "z"}), "uchar", "int",
         "vertex_indices", "plain positions"},
        // Normals, s/t and uchar colours with alpha, uint index list: the order a 3D suite writes.
        {"binary_le_normals_st_colours", Encoding::Little,
         join(props("float", {"x", "y", "z", "nx", "ny", "nz", "s", "t"}),
              props("uchar", {"red", "green", "blue", "alpha"})),
         "uchar", "uint", "vertex_indices", "written with normals, s/t and colours"},
        // float32/uint8 spellings, vertex_index, u/v before the normals, big-endian.
        {"binary_be_float32_uint8_vertex_index", Encoding::Big,
         join(props("float32", {"x", "y", "z", "u", "v"}), props("float32", {"nx", "ny", "nz"})),
         "uint8", "int32", "vertex_index", "float32 and uint8 type names"},
        // Scanner-style: double positions, a quality value, colours first, an edge element.
        {"ascii_double_colours_quality", Encoding::Ascii,
         join(join(props("uchar", {"red", "green", "blue"}), props("double", {"x", "y", "z"})),
              props("float", {"quality"})),
         "uchar", "int", "vertex_indices", "scanner output with quality", true},
    };
}

ExporterFixture PlyFixture(const PlyStyle& style) {
    ExporterFixture f;
    f.family = "ply_grid";
    f.file = {"ply/" + style.name + ".ply", PlyFile(style)};
    f.vertices = kGridVerts;
    f.faces = 2 * kGridQuads;
    // The flags are read off the property names: nx stands for all normals, s or u for texture
    // coordinates and red for colours. The style with s, t and colours therefore expects all
    // three.
    for (const PlyProperty& p : style.vertex) {
        f.normals |= p.name == "nx";
        f.uvs |= p.name == "s" || p.name == "u";
        f.colors |= p.name == "red";
    }
    return f;
}

// ---- STL -------------------------------------------------------------------------------------

using Facet = std::array<Vec, 4>;  // normal, three corners

// Two separate tetrahedra, the second moved 2.5 along x. The first ends at x = 1, so they do not
// touch.
std::vector<std::vector<Facet>> StlSolids() {
    const auto tetrahedron = [](double dx) {
        const Vec p[4] = {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}, {dx, 0, 1}};
        // Each triple turns so that the cross product points outwards: 0 2 1 gives (0, 0, -1) for
        // the bottom, and 1 2 3 gives (1, 1, 1) before scaling for the slanted face.
        const int tris[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
        std::vector<Facet> facets;
        for (const auto& t : tris) {
            const Vec a = p[t[0]], b = p[t[1]], c = p[t[2]];
            const Vec u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
            Vec n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            n = {n.x / length, n.y / length, n.z / length};
            facets.push_back({n, a, b, c});
        }
        return facets;
    };
    return {tetrahedron(0.0), tetrahedron(2.5)};
}

std::string StlAscii() {
    // One name for each solid from StlSolids, in the same order; the loop below indexes both with
    // s.
    const char* names[] = {"Part 1 (body)", "Part_2"};
    std::string out;
    const auto point = [](const Vec& v) {
        // Rounding to float first gives the text the same values that StlBinary stores, so both
        // files describe identical corners.
        return Format("%.9g", static_cast<float>(v.x)) + " " +
               Format("%.9g", static_cast<float>(v.y)) + " " +
               Format("%.9g", static_cast<float>(v.z));
    };
    const auto solids = StlSolids();
    for (size_t s = 0; s < solids.size(); ++s) {
        out += std::string("solid ") + names[s] + "\n";
        for (const Facet& f : solids[s]) {
            out += "  facet normal " + point(f[0]) + "\n    outer loop\n";
            for (int k = 1; k < 4; ++k) out += "      vertex " + point(f[k]) + "\n";
            out += "    endloop\n  endfacet\n";
        }
        out += std::string("endsolid ") + names[s] + "\n";
    }
    return out;
}

// Binary STL has no place for separate solids, so the facets of both are joined in one list. The
// file is 80 header bytes, a 4-byte count and 8 facets of 50 bytes, 484 in all.
std::string StlBinary() {
    std::string header = "solid exported by a CAD tool; binary despite the first word";
    // The header has to be exactly 80 bytes. It begins with the word that opens an ASCII file, so
    // a reader cannot tell the two kinds apart by that word alone.
    header.resize(80, ' ');
    std::string out = header;
    std::vector<Facet> facets;
    for (const auto& solid : StlSolids()) facets.insert(facets.end(), solid.begin(), solid.end());
    const auto put32 = [&](uint32_t v) {
        // Shifting writes the low byte first on any machine, so the count 8 becomes 08 00 00 00.
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(static_cast<uint32_t>(facets.size()));
    for (const Facet& f : facets) {
        for (const Vec& v : f) {
            put32(std::bit_cast<uint32_t>(static_cast<float>(v.x)));
            put32(std::bit_cast<uint32_t>(static_cast<float>(v.y)));
            put32(std::bit_cast<uint32_t>(static_cast<float>(v.z)));
        }
        // Each facet ends with a two-byte attribute field, here zero.
        out += std::string(2, '\0');
    }
    return out;
}

ExporterFixture StlFixture(const std::string& name, std::string bytes) {
    ExporterFixture f;
    f.family = "stl_tetrahedra";
    f.file = {"stl/" + name, std::move(bytes)};
    // STL repeats the corners of every facet, so 8 facets give 24 vertices, not the 8 distinct
    // points of the two shapes.
    f.vertices = 24;
    f.faces = 8;
    f.normals = true;
    return f;
}

}  // namespace

// The five OBJ files share one family and one frame and differ in style alone; the PLY and STL
// files likewise repeat one shape per family.
std::vector<ExporterFixture> ExporterFixtures() {
    std::vector<ExporterFixture> fixtures = {
        ObjFixture("obj_grid", "obj/grid_plain.obj", 3, ObjStyle::Plain),
        ObjFixture("obj_grid", "obj/grid_crlf.obj", 3, ObjStyle::CrLf),
        ObjFixture("obj_grid", "obj/grid_bom.obj", 3, ObjStyle::ByteOrderMark),
        ObjFixture("obj_grid", "obj/grid_comments.obj", 3, ObjStyle::CommentsEverywhere),
        ObjFixture("obj_grid", "obj/grid_negative.obj", 3, ObjStyle::NegativeIndices),
    };
    for (const PlyStyle& style : PlyStyles()) fixtures.push_back(PlyFixture(style));
    fixtures.push_back(StlFixture("named_solids_ascii.stl", StlAscii()));
    fixtures.push_back(StlFixture("solid_header_binary.stl", StlBinary()));
    return fixtures;
}

std::vector<ExporterFixture> ExporterFoldingStrip(int frames) {
    constexpr int kQuads = 6;
    const double turn = 3.14159265358979323846 / 4.0;
    std::vector<ExporterFixture> sequence;
    for (int frame = 1; frame <= frames; ++frame) {
        // The hinge moves back one column per frame: in frame 1 it is column 5 and one quad is
        // raised, and in frame 6 it is column 0 and the whole strip is.
        const int hinge = kQuads - frame;  // the column past which the strip is turned up
        std::string text = "# exporter-shaped OBJ, frame " + std::to_string(frame) + "\no Strip\n";
        for (int c = 0; c <= kQuads; ++c) {
            // Length past the hinge is kept and only turned by 45 degrees. In frame 2 the last
            // column lies 2 past hinge 4, which puts it at x = 5.414, y = 1.414.
            const double along = std::max(0, c - hinge);
            const double x = std::min(c, hinge) + along * std::cos(turn), y = along * std::sin(turn);
            for (int z = 0; z < 2; ++z) text += Format("v %.6f %.6f %.6f\n", x, y, z);
        }
        text += Format("vn %.4f %.4f %.4f\n", 0, 1, 0) +
                Format("vn %.4f %.4f %.4f\n", -std::sin(turn), std::cos(turn), 0) + "s 0\n";
        for (int q = 0; q < kQuads; ++q) {
            // Column c owns vertices 2c + 1 and 2c + 2, so quad 0 is 1 2 4 3 and faces +Y while
            // flat. Normal 1 serves the quads before the hinge, normal 2 the raised ones.
            const int a = 2 * q + 1, n = q < hinge ? 1 : 2;
            text += Format("f %.0f//%.0f", a, n) + Format(" %.0f//%.0f", a + 1, n) +
                    Format(" %.0f//%.0f", a + 3, n) + Format(" %.0f//%.0f\n", a + 2, n);
        }
        char name[64];
        std::snprintf(name, sizeof name, "fold/strip_%04d.obj", frame);
        ExporterFixture f;
        f.family = "obj_folding_strip";
        f.file = {name, text};
        f.vertices = 2 * (kQuads + 1);
        f.faces = 2 * kQuads;
        f.normals = true;
        sequence.push_back(f);
    }
    return sequence;
}

std::vector<ExporterFixture> ExporterRemeshPair() {
    std::vector<ExporterFixture> pair;
    for (int frame = 1; frame <= 2; ++frame) {
        // The remesher's order of the grid's points: in frame 2 its last two rows come swapped.
        std::vector<int> slotOf(kGridVerts);
        for (int v = 0; v < kGridVerts; ++v) {
            // 7 - row turns 3 into 4 and 4 into 3, so point 15 moves to place 20 and is vertex 21
            // in the face lines.
            const int row = v / kSide, swapped = frame == 2 && row >= 3 ? 7 - row : row;
            slotOf[v] = swapped * kSide + v % kSide;
        }
        std::vector<std::string> lines(kGridVerts);
        for (int v = 0; v < kGridVerts; ++v) {
            const Vec p = GridPoint(v % kSide, v / kSide, 5);
            // The grid is laid down with y up, and adding 0.0 keeps row 0 from printing a negative
            // zero. Beyond the new order, the frames differ only by a shift of 0.01 in x.
            lines[slotOf[v]] = Format("v %.6f %.6f %.6f\n", p.x + 0.01 * frame, p.z, -p.y + 0.0);
        }
        std::string text = "# exporter-shaped OBJ, remeshed, frame " + std::to_string(frame) + "\no Blob\n";
        for (const std::string& line : lines) text += line;
        text += "s 1\n";
        for (int j = 0; j + 1 < kSide; ++j)
            for (int i = 0; i + 1 < kSide; ++i) {
                const int a = j * kSide + i, b = a + 1, c = a + kSide + 1, d = a + kSide;
                text += Format("f %.0f %.0f", slotOf[a] + 1, slotOf[b] + 1) +
                        Format(" %.0f %.0f\n", slotOf[c] + 1, slotOf[d] + 1);
            }
        ExporterFixture f;
        f.family = "obj_remesh";
        f.file = {"remesh/blob_000" + std::to_string(frame) + ".obj", text};
        f.vertices = kGridVerts;
        f.faces = 2 * kGridQuads;
        pair.push_back(f);
    }
    return pair;
}

// Both outlines are concave and are written as single faces. A plain fan from the plate's first
// corner would turn triangle 1 4 5 over, because corner 5 is the notch's tip.
std::vector<ExporterFixture> ExporterNotchedPlate(int frames) {
    // Outlines in the XZ plane, counter-clockwise seen from +Y: the notch's tip slides along it.
    const double plate[][2] = {{0, 0}, {4, 0}, {4, -2}, {2.5, -2}, {2, -1}, {1.5, -2}, {0, -2}};
    const double tab[][2] = {{7, 0}, {7, -1}, {6, -1}, {6, -2}, {5, -2}, {5, 0}};
    std::vector<ExporterFixture> sequence;
    for (int frame = 1; frame <= frames; ++frame) {
        std::string text = "# exporter-shaped OBJ, n-gons kept, frame " + std::to_string(frame) + "\no Plate\n";
        const double x = 0.05 * frame, y = 0.1 * frame;
        for (int i = 0; i < 7; ++i)
            text += Format("v %.6f %.6f %.6f\n", plate[i][0] + x + (i == 4 ? 0.02 * frame : 0.0), y, plate[i][1]);
        text += "f 1 2 3 4 5 6 7\no Tab\n";
        for (const auto& corner : tab) text += Format("v %.6f %.6f %.6f\n", corner[0] + x, y, corner[1]);
        // Vertex numbers run on across objects, so the tab starts at 8 after the plate's seven.
        text += "f 8 9 10 11 12 13\n";
        char name[64];
        std::snprintf(name, sizeof name, "notch/plate_%04d.obj", frame);
        ExporterFixture f;
        f.family = "obj_notched_plate";
        f.file = {name, text};
        f.vertices = 13;
        // An outline of n corners gives n - 2 triangles: 5 for the plate and 4 for the tab.
        f.faces = 9;
        sequence.push_back(f);
    }
    return sequence;
}

std::vector<ExporterFixture> ExporterObjSequence(int frames) {
    std::vector<ExporterFixture> sequence;
    for (int frame = 1; frame <= frames; ++frame) {
        char name[64];
        std::snprintf(name, sizeof name, "seq/wave_%04d.obj", frame);
        // The name is passed as the family as well, so each frame forms a family of its own.
        // Frames start at 1, where the grid is still flat.
        sequence.push_back(ObjFixture(name, name, frame, ObjStyle::Plain));
    }
    return sequence;
}

void WriteExporterFiles(const std::vector<ExporterFixture>& fixtures,
                        const std::filesystem::path& folder) {
    const auto write = [&](const ExporterFile& file) {
        const std::filesystem::path path = folder / file.name;
        // Fixture names contain a subfolder such as obj/ or seq/, which must exist before the file
        // can be opened.
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes as built; a translation of line ends would spoil the CRLF
        // variant and the binary formats. The temporary stream closes the file at the end of the
        // statement.
        std::ofstream(path, std::ios::binary) << file.bytes;
    };
    for (const ExporterFixture& f : fixtures) {
        write(f.file);
        for (const ExporterFile& companion : f.companions) write(companion);
    }
}
