/*
 * Writes PLY files to a scratch folder, imports them and compares the mesh, the warnings and the
 * error text with known values. Cases are kept as ascii text where possible, and ToBinary derives
 * the little and big endian files from it, so that one expectation serves all three encodings. The
 * fixture holds one importer per test, and its LastError and ImportWarnings describe the latest
 * import, so they are read before the next one. Two suites cross the encodings with header
 * variants and with bad files; the remaining tests cover options, axes, strict ascii records and
 * files large enough to be read in pieces.
 */
#include "importers/ply/PlyImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/SceneImport.h"
#include "importapi/ISceneImportExt.h"
#include "tests/support/ImporterTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Re-encodes an ascii PLY text (one record per line) as binary, keeping the header's types.
std::string ToBinary(const std::string& ascii, bool bigEndian) {
    struct Prop {
        std::string type, countType;
        bool list = false;
    };
    // The elements in header order, which is also the order of their records in the body; each has
    // its record count and its properties.
    std::vector<std::pair<long, std::vector<Prop>>> elements;
    std::istringstream in(ascii);
    std::string line, out;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "format") {
            // Only the format line is rewritten. All other header lines, unknown ones included,
            // are copied as they stand.
            line = bigEndian ? "format binary_big_endian 1.0" : "format binary_little_endian 1.0";
        } else if (key == "element") {
            std::string name;
            long count = 0;
            words >> name >> count;
            elements.push_back({count, {}});
        } else if (key == "property") {
            Prop p;
            words >> p.type;
            if (p.type == "list") {
                p.list = true;
                // In "property list uchar int vertex_indices" the first word read is "list"; the
                // count type uchar and the item type int follow it.
                words >> p.countType >> p.type;
            }
            // Belongs to the element named last, so the header must name an element before its
            // first property.
            elements.back().second.push_back(p);
        }
        out += line + "\n";
        // The stream now stands at the first body line, and the record loop below goes on from
        // there.
        if (key == "end_header") break;
    }
    // Appends one value in the width its type calls for. A double holds every 32-bit integer
    // exactly, so indices pass through it unchanged. Both the old and the sized type names are
    // known, as the cases use both; any other name is written as an 8-byte double.
    const auto put = [&](const std::string& type, double value) {
        char bytes[8];
        size_t size = 0;
        const auto store = [&](auto v) {
            size = sizeof v;
            std::memcpy(bytes, &v, size);
        };
        if (type == "char" || type == "int8") store(static_cast<int8_t>(value));
        else if (type == "uchar" || type == "uint8") store(static_cast<uint8_t>(value));
        else if (type == "short" || type == "int16") store(static_cast<int16_t>(value));
        else if (type == "ushort" || type == "uint16") store(static_cast<uint16_t>(value));
        else if (type == "int" || type == "int32") store(static_cast<int32_t>(value));
        else if (type == "uint" || type == "uint32") store(static_cast<uint32_t>(value));
        else if (type == "float" || type == "float32") store(static_cast<float>(value));
        else store(value);
        // The bytes were copied in the machine's own order, so they are swapped only when the
        // wanted order is the other one. On a little endian machine that means for big endian
        // output.
        if (bigEndian != (std::endian::native == std::endian::big))
            for (size_t i = 0; i < size / 2; ++i) std::swap(bytes[i], bytes[size - 1 - i]);
        out.append(bytes, size);
    };
    for (const auto& [count, props] : elements) {
        // Stops when the text runs out, even if the header claims more records. The cases with
        // huge counts depend on that: their binary files keep the claim but hold only the few
        // records given.
        for (long r = 0; r < count && std::getline(in, line); ++r) {
            std::istringstream values(line);
            for (const Prop& p : props) {
                // Stays 0 if the line has no more words, so a short line is filled up with zeros.
                double v = 0;
                values >> v;
                if (!p.list) {
                    put(p.type, v);
                    continue;
                }
                // A list is its count followed by its items. "3 0 1 2" with uchar and int becomes
                // 1 + 3 * 4 = 13 bytes.
                put(p.countType, v);
                for (long i = 0, n = static_cast<long>(v); i < n; ++i) {
                    double item = 0;
                    values >> item;
                    put(p.type, item);
                }
            }
        }
    }
    return out;
}

// Changes the first occurrence only. If the text is not found it comes back as it was, so from has
// to match the header exactly for a case to differ from its base.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class PlyImporterTest : public ScratchFolderTest {
protected:
    // up=z by default, so positions can be compared as the file has them. The axis and the
    // materials are dropped here; a test that needs them calls the importer directly.
    bool Import(const fs::path& path, Mesh& mesh, const std::wstring& options = L"up=z",
                ImportProgressCallback* progress = nullptr) {
        MaterialSet materials;
        FileAxis axis;
        ISceneImportExt& ext = importer;
        // Set on every call, so that a callback from an earlier import with the same importer does
        // not stay in place.
        ext.SetProgressCallback(progress);
        return ext.Import(mesh, path.wstring().c_str(), &axis, materials, options);
    }

    // gtest builds a new fixture for each test, but loops within a test reuse this importer. Those
    // also show that one import leaves nothing behind for the next.
    importers::PlyImporter importer;
};

const std::string kSquare = ReadText(fs::path(KORVANE_FIXTURES) / "ply" / "square.ply");

// The mesh every encoding of square.ply gives with up=z.
void ExpectSquare(const Mesh& mesh) {
    const std::vector<Point3> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0.5f}};
    const std::vector<Point3> normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, -1, 0}};
    const std::vector<Point3> colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2f, 0.4f, 0.6f}, {1, 1, 1}};
    // The third component is 0, as the file gives only u and v.
    const std::vector<Point3> uvs = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.25f, 0}};
    struct ExpectedFace {
        DWORD v[3];
        DWORD edges;
    };
    // The file's quad 0 1 2 3 becomes the first two triangles, with the shared edge 0-2 hidden in
    // both: EDGE_C is off in the first and EDGE_A in the second. The third is a triangle of its
    // own, with all edges visible.
    const std::vector<ExpectedFace> faces = {{{0, 1, 2}, EDGE_A | EDGE_B}, {{0, 2, 3}, EDGE_B | EDGE_C}, {{1, 4, 2}, EDGE_ALL}};

    // The sizes are asserted, not just expected, because the loops below index straight into the
    // arrays.
    ASSERT_EQ(mesh.getNumVerts(), 5);
    ASSERT_EQ(mesh.getNumFaces(), 3);
    const MeshNormalSpec* normalSpec = mesh.GetSpecifiedNormals();
    ASSERT_NE(normalSpec, nullptr);
    ASSERT_EQ(normalSpec->GetNumNormals(), 5);
    ASSERT_EQ(normalSpec->GetNumFaces(), 3);
    ASSERT_EQ(mesh.getNumMapVerts(0), 5);
    ASSERT_EQ(mesh.getNumMapVerts(1), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mesh.verts[i], positions[i]) << i;
        EXPECT_EQ(normalSpec->normals[i], normals[i]) << i;
        // Colours get a tolerance, since 0.2, 0.4 and 0.6 have no exact binary form. The other
        // channels are compared exactly.
        EXPECT_NEAR(mesh.mapVerts(0)[i].x, colors[i].x, 1e-6) << i;
        EXPECT_NEAR(mesh.mapVerts(0)[i].y, colors[i].y, 1e-6) << i;
        EXPECT_NEAR(mesh.mapVerts(0)[i].z, colors[i].z, 1e-6) << i;
        EXPECT_EQ(mesh.mapVerts(1)[i], uvs[i]) << i;
    }
    for (int f = 0; f < 3; ++f) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(mesh.faces[f].v[c], faces[f].v[c]) << f;
            // In this PLY file normals, colours and texture coordinates belong to the vertices, so
            // every channel's faces repeat the vertex indices.
            EXPECT_EQ(normalSpec->faces[f].n[c], static_cast<int>(faces[f].v[c])) << f;
            EXPECT_EQ(mesh.mapFaces(0)[f].t[c], faces[f].v[c]) << f;
            EXPECT_EQ(mesh.mapFaces(1)[f].t[c], faces[f].v[c]) << f;
        }
        EXPECT_EQ(mesh.faces[f].flags & EDGE_ALL, faces[f].edges) << f;
        EXPECT_EQ(mesh.faces[f].getMatID(), 0) << f;
    }
}

enum class Encoding { Ascii, Little, Big };

// Becomes the first part of a gtest name, followed directly by the case's name, so it holds
// letters only.
std::string EncodingName(Encoding encoding) {
    return encoding == Encoding::Ascii ? "Ascii" : encoding == Encoding::Little ? "BinaryLittleEndian" : "BinaryBigEndian";
}

std::string Encode(const std::string& ascii, Encoding encoding) {
    return encoding == Encoding::Ascii ? ascii : ToBinary(ascii, encoding == Encoding::Big);
}

struct TypeCase {
    const char* name;
    const char* from;  // header text of square.ply ...
    const char* to;    // ... and what replaces it
};

// Each count and index type, the other index-list name, CRLF line ends: the same mesh.
const TypeCase kTypeCases[] = {
    {"AsIs", "", ""},
    {"UShortCountUIntIndex", "list uchar int vertex_indices", "list ushort uint vertex_indices"},
    {"IntCountShortIndex", "list uchar int vertex_indices", "list int short vertex_indices"},
    {"CharCountUCharIndex", "list uchar int vertex_indices", "list char uchar vertex_indices"},
    {"UIntCountUShortIndex", "list uchar int vertex_indices", "list uint32 uint16 vertex_indices"},
    {"VertexIndexName", "list uchar int vertex_indices", "list uchar int vertex_index"},
    {"DoublePositions", "property float x\nproperty float y\nproperty float z",
     "property double x\nproperty float64 y\nproperty double z"},
};

// PlyImporterTest is already a gtest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PlyEncodings : public PlyImporterTest,
                     public testing::WithParamInterface<std::tuple<Encoding, TypeCase>> {};

TEST_P(PlyEncodings, GiveTheSameMesh) {
    const auto& [encoding, types] = GetParam();
    // The header is changed before it is encoded, so ToBinary writes the body in the new types:
    // with "list ushort uint" each count takes two bytes and each index four.
    const std::string ascii = *types.from ? Replace(kSquare, types.from, types.to) : kSquare;
    Mesh mesh;
    ASSERT_TRUE(Import(Write("square.ply", Encode(ascii, encoding)), mesh)) << importer.LastError();
    ExpectSquare(mesh);
}

// Three encodings times seven headers make 21 tests, with names such as
// All/PlyEncodings.GiveTheSameMesh/AsciiAsIs.
INSTANTIATE_TEST_SUITE_P(All, PlyEncodings,
                         testing::Combine(testing::Values(Encoding::Ascii, Encoding::Little, Encoding::Big),
                                          testing::ValuesIn(kTypeCases)),
                         [](const auto& info) { return EncodingName(std::get<0>(info.param)) + std::get<1>(info.param).name; });

TEST_F(PlyImporterTest, AsciiWithCrLfLineEndsAndBlankLines) {
    std::string crlf;
    for (char c : kSquare) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Puts a blank line where the first vertex record is expected; the import below adds another
    // after the last face. Neither may count as a record.
    crlf = Replace(crlf, "end_header\r\n", "end_header\r\n\r\n");
    Mesh mesh;
    ASSERT_TRUE(Import(Write("crlf.ply", crlf + "\r\n"), mesh)) << importer.LastError();
    ExpectSquare(mesh);
}

TEST_F(PlyImporterTest, FloatColoursAndTextureUvNames) {
    // Float colours are taken as they are, already between 0 and 1. The header also uses the names
    // texture_u, texture_v and vertex_index, and has no normals.
    const std::string text =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "property float red\nproperty float green\nproperty float blue\nproperty float texture_u\n"
        "property float texture_v\nelement face 1\nproperty list uchar uint vertex_index\nend_header\n"
        "0 0 0 0.25 0.5 1 0.1 0.2\n1 0 0 0 0 0 0.3 0.4\n0 1 0 1 1 1 0.5 0.6\n3 0 1 2\n";
    for (Encoding encoding : {Encoding::Ascii, Encoding::Little, Encoding::Big}) {
        Mesh mesh;
        ASSERT_TRUE(Import(Write("float.ply", Encode(text, encoding)), mesh)) << importer.LastError();
        EXPECT_EQ(mesh.GetSpecifiedNormals(), nullptr);
        EXPECT_EQ(mesh.mapVerts(0)[0], Point3(0.25f, 0.5f, 1.0f));
        EXPECT_EQ(mesh.mapVerts(1)[2], Point3(0.5f, 0.6f, 0.0f));
        EXPECT_EQ(mesh.getNumFaces(), 1);
    }
}

// Faces whose only property is the index list, of different lengths: their records differ in
// size, so the reader must walk them rather than take the first record's size for all.
TEST_F(PlyImporterTest, MixedPolygonsWithOnlyTheIndexList) {
    // In binary the first face takes 1 + 3 * 4 = 13 bytes and the second 1 + 4 * 4 = 17.
    const std::string text =
        "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
        "0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n4 0 1 2 3\n";
    for (Encoding encoding : {Encoding::Ascii, Encoding::Little, Encoding::Big}) {
        Mesh mesh;
        ASSERT_TRUE(Import(Write("mixed.ply", Encode(text, encoding)), mesh)) << importer.LastError();
        ASSERT_EQ(mesh.getNumFaces(), 3);
        // The second half of the quad. It is right only if the quad's record was found where the
        // triangle's ends.
        EXPECT_EQ(mesh.faces[2].v[0], 0u);
        EXPECT_EQ(mesh.faces[2].v[1], 2u);
        EXPECT_EQ(mesh.faces[2].v[2], 3u);
    }
}

TEST_F(PlyImporterTest, PointCloudHasVerticesAndNoFaces) {
    Mesh mesh;
    // The header has no face element at all, which is not an error.
    ASSERT_TRUE(Import(Write("points.ply", "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\n"
                                           "property float y\nproperty float z\nend_header\n1 2 3\n4 5 6\n"),
                       mesh));
    EXPECT_EQ(mesh.getNumVerts(), 2);
    EXPECT_EQ(mesh.getNumFaces(), 0);
    EXPECT_FALSE(mesh.mapSupport(0));
    EXPECT_FALSE(mesh.mapSupport(1));
}

TEST_F(PlyImporterTest, DefaultIsYUpTurnedToZUpAndScaled) {
    Mesh mesh;
    FileAxis axis;
    MaterialSet materials;
    const fs::path path = Write("square.ply", kSquare);
    // Called directly because the fixture's Import drops the axis and the materials. The options
    // name no up axis, so the default applies.
    ASSERT_TRUE(importer.Import(mesh, path.wstring().c_str(), &axis, materials, L"scale=2"));
    EXPECT_EQ(axis.quarterTurns, 1);
    EXPECT_EQ(axis.unitScale, 2.0f);
    // The turn moves file y to z and file z to -y, giving (2, -0.5, 0), and the scale then doubles
    // it. The normal below is turned but not scaled.
    EXPECT_EQ(mesh.verts[4], Point3(4, -1, 0));  // file (2, 0, 0.5)
    EXPECT_EQ(mesh.GetSpecifiedNormals()->normals[4], Point3(0, 0, -1));  // file (0, -1, 0)
    EXPECT_TRUE(materials.materials.empty());
}

TEST_F(PlyImporterTest, NormalsAndUvsCanBeSwitchedOff) {
    Mesh mesh;
    // In a binary file the unwanted values still take up room in each record, so they have to be
    // stepped over, not just left out. The colours have no part in either option and stay.
    ASSERT_TRUE(Import(Write("square.ply", ToBinary(kSquare, false)), mesh, L"up=z;normals=off;uvs=off"));
    EXPECT_EQ(mesh.GetSpecifiedNormals(), nullptr);
    EXPECT_FALSE(mesh.mapSupport(1));
    EXPECT_TRUE(mesh.mapSupport(0));
    EXPECT_EQ(mesh.getNumFaces(), 3);
}

TEST_F(PlyImporterTest, ConfigureNormalisesTheOptionText) {
    // color=yes is not an option the importer knows, so it is kept, value included. up=z is
    // written out because it differs from the default.
    std::wstring options = L"UP=z; Normals=0;color=yes";
    importer.Configure(options, 1, nullptr);
    EXPECT_EQ(options, L"up=z;normals=off;color=yes");
    std::wstring unchanged = L"up=z";
    importer.Configure(unchanged, 2, nullptr);
    EXPECT_EQ(unchanged, L"up=z");
}

struct BadCase {
    const char* name;
    std::string text;  // ascii; binary cases are encoded from it
};

const std::string kTriangleHeader =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_indices\nend_header\n";

// Uses kTriangleHeader, so it has to stay below it: such objects are initialised in the order they
// are defined.
const BadCase kBadCases[] = {
    {"Empty", ""},
    {"NotPly", "plx\nformat ascii 1.0\nend_header\n"},
    {"NoEndHeader", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"},
    {"NoFormat", "ply\nelement vertex 0\nend_header\n"},
    {"UnknownEncoding", "ply\nformat binary_middle_endian 1.0\nend_header\n"},
    {"UnknownType", "ply\nformat ascii 1.0\nelement vertex 1\nproperty quad x\nend_header\n"},
    {"NegativeCount", "ply\nformat ascii 1.0\nelement vertex -1\nproperty float x\nend_header\n"},
    {"NoPositions", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nend_header\n1 2\n"},
    {"NoIndexList", kTriangleHeader.substr(0, kTriangleHeader.find("property list")) +
                        "property int flags\nend_header\n0 0 0\n1 0 0\n0 1 0\n3\n"},
    {"FloatIndices", Replace(kTriangleHeader, "uchar int", "uchar float") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
    {"IndexOutOfRange", kTriangleHeader + "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n"},
    {"MissingFace", kTriangleHeader + "0 0 0\n1 0 0\n0 1 0\n"},
    {"HugeVertexCount", Replace(kTriangleHeader, "vertex 3", "vertex 4000000000") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
    {"HugeFaceCount", Replace(kTriangleHeader, "face 1", "face 3000000000") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
};

class PlyBadFiles : public PlyImporterTest, public testing::WithParamInterface<std::tuple<Encoding, BadCase>> {};

TEST_P(PlyBadFiles, FailCleanly) {
    const auto& [encoding, bad] = GetParam();
    Mesh mesh;
    // Cases that are not well-formed ascii PLY stay as they are in every encoding.
    const bool encodable = bad.text.find("format ascii") != std::string::npos;
    // A case can be broken and still be encoded. "plx" has a format line and goes through
    // ToBinary, which copies its wrong first line unchanged.
    const std::string bytes = encodable ? Encode(bad.text, encoding) : bad.text;
    EXPECT_FALSE(Import(Write("bad.ply", bytes), mesh));
    // Only the presence of a reason is checked, since one case runs in all three encodings.
    EXPECT_FALSE(importer.LastError().empty());
    // Nothing of a refused file may reach the mesh, not even vertices that were fine.
    EXPECT_EQ(mesh.getNumVerts(), 0);
}

INSTANTIATE_TEST_SUITE_P(All, PlyBadFiles,
                         testing::Combine(testing::Values(Encoding::Ascii, Encoding::Little, Encoding::Big),
                                          testing::ValuesIn(kBadCases)),
                         [](const auto& info) { return EncodingName(std::get<0>(info.param)) + std::get<1>(info.param).name; });

TEST_F(PlyImporterTest, AsciiGarbageOrAShortListInARecordFails) {
    Mesh mesh;
    EXPECT_FALSE(Import(Write("garbage.ply", kTriangleHeader + "0 0 0\n1 x 0\n0 1 0\n3 0 1 2\n"), mesh));
    EXPECT_EQ(importer.LastError(), "line 11: malformed vertex record 1: x is not a number");
    // The count promises five indices and the line has three. The list may not go on into another
    // line.
    EXPECT_FALSE(Import(Write("short.ply", kTriangleHeader + "0 0 0\n1 0 0\n0 1 0\n5 0 1 2\n"), mesh));
    EXPECT_EQ(importer.LastError(), "line 13: malformed face record 0");
}

TEST_F(PlyImporterTest, BinaryNegativeListCountFails) {
    // The count type becomes char because uchar has no negative values: the same byte would read
    // as 255.
    std::string bytes = ToBinary(Replace(kTriangleHeader, "uchar int", "char int") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", false);
    // The only face record is the last 13 bytes, one for the count and 3 * 4 for the indices, so
    // this is its count byte.
    bytes[bytes.size() - 13] = static_cast<char>(-1);
    Mesh mesh;
    EXPECT_FALSE(Import(Write("negative.ply", bytes), mesh));
}

TEST_F(PlyImporterTest, EveryTruncationOfABinaryFileFailsCleanly) {
    for (Encoding encoding : {Encoding::Little, Encoding::Big}) {
        const std::string bytes = Encode(kSquare, encoding);
        // Stops short of the full length, the one that is valid. The header fixes how many bytes
        // the records need, so a single missing byte has to be noticed.
        for (size_t length = 0; length < bytes.size(); ++length) {
            Mesh mesh;
            EXPECT_FALSE(Import(Write("cut.ply", bytes.substr(0, length)), mesh)) << length;
        }
    }
}

TEST_F(PlyImporterTest, MissingFileFails) {
    Mesh mesh;
    EXPECT_FALSE(Import(folder / "none.ply", mesh));
    EXPECT_EQ(importer.LastError(), "cannot open: no such file or directory");
}

// A grid big enough for several parallel blocks in every pass.
std::string Grid(int side) {
    // side * side vertices and one quad per cell: a side of 300 gives 90000 vertices and 89401
    // quads.
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(side * side) +
                       "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                       std::to_string((side - 1) * (side - 1)) + "\nproperty list uchar int vertex_indices\nend_header\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) text += std::to_string(x) + " " + std::to_string(y) + " 0\n";
    // Ends one row and one column early, since a quad also uses the next of both; otherwise its
    // indices would run past the last vertex.
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            // The cell's corner nearest the origin. Vertices lie row by row, so v + side is the
            // same column one row up.
            const int v = y * side + x;
            text += "4 " + std::to_string(v) + " " + std::to_string(v + 1) + " " + std::to_string(v + side + 1) + " " +
                    std::to_string(v + side) + "\n";
        }
    return text;
}

TEST_F(PlyImporterTest, LargeGridIsReadCompletelyInEveryEncoding) {
    const int side = 300;
    const std::string ascii = Grid(side);
    for (Encoding encoding : {Encoding::Ascii, Encoding::Little, Encoding::Big}) {
        Mesh mesh;
        ASSERT_TRUE(Import(Write("grid.ply", Encode(ascii, encoding)), mesh)) << importer.LastError();
        ASSERT_EQ(mesh.getNumVerts(), side * side);
        ASSERT_EQ(mesh.getNumFaces(), 2 * (side - 1) * (side - 1));
        EXPECT_EQ(mesh.verts[side * side - 1], Point3(side - 1, side - 1, 0));
        const int last = mesh.getNumFaces() - 1;
        // The last cell is at (298, 298), so v is 298 * 300 + 298 = 89698. Its second triangle is
        // 89698, 89999, 89998, the last of which is the corner before the grid's last vertex.
        const DWORD v = (side - 2) * side + side - 2;
        EXPECT_EQ(mesh.faces[last].v[0], v);
        EXPECT_EQ(mesh.faces[last].v[1], v + side + 1);
        EXPECT_EQ(mesh.faces[last].v[2], v + side);
    }
}

}  // namespace

// A writer whose axis is known and differs from the one used gets a warning that names the option.
TEST_F(PlyImporterTest, WritersOfAKnownAxisSayWhichAxisWasUsed) {
    const std::string body = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    const std::string blenderWarning = "written by Blender, which writes Z up: read as Y up (the option up=z reads it upright)";
    // A warning needs both a writer whose axis is known and an axis in use that differs from it.
    // For korvane the words ", Y up" decide which axis it wrote, so the same option can be right
    // for one file and wrong for another.
    struct Row {
        const char* comment;
        const wchar_t* options;
        std::string warning;
    } rows[] = {
        {"comment Created by Blender 2.79 (sub 0) - www.blender.org, source file: ''", L"", blenderWarning},
        {"comment Created in Blender version 3.6.0", L"", blenderWarning},
        {"comment Created in Blender version 3.6.0", L"up=z", ""},
        {"comment written by korvane", L"",
         "written by an earlier korvane bake, which writes Z up: read as Y up (the option up=z reads it upright)"},
        {"comment written by korvane, Y up", L"", ""},
        {"comment written by korvane, Y up", L"up=z",
         "written by korvane, which writes Y up: read as Z up (the option up=y reads it upright)"},
        {"comment VCGLIB generated", L"", ""},
        {"comment", L"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.comment));
        const std::string text = Replace(kTriangleHeader, "format ascii 1.0\n", std::string("format ascii 1.0\n") + row.comment + "\n") + body;
        Mesh mesh;
        ASSERT_TRUE(Import(Write("writer.ply", text), mesh, row.options)) << importer.LastError();
        // Rows without a warning follow rows with one on the same importer, so each import has to
        // start with an empty text.
        EXPECT_EQ(importer.ImportWarnings(), row.warning);
    }
}

// Ascii records that do not say what their header says fail with the line, not read in part.
TEST_F(PlyImporterTest, AsciiRecordsAreReadWholeOrRefused) {
    struct Row {
        const char* name;
        std::string body;
        std::string error;
    } rows[] = {
        {"a fractional index", "0 0 0\n1 0 0\n0 1 0\n3 0 1 1.9\n", "line 13: malformed face record 0: 1.9 is not an integer"},
        {"a fractional count", "0 0 0\n1 0 0\n0 1 0\n3.0 0 1 2\n", "line 13: malformed face record 0: 3.0 is not an integer"},
        {"a number with a broken exponent", "0 0 0\n1 0 3.1+e2\n0 1 0\n3 0 1 2\n",
         "line 11: malformed vertex record 1: 3.1+e2 is not a number"},
        {"4 numbers for 3 properties", "0 0 0 7\n1 0 0\n0 1 0\n3 0 1 2\n",
         "line 10: malformed vertex record 0: more values than its 3 properties"},
        {"an index past the list", "0 0 0\n1 0 0\n0 1 0\n3 0 1 2 2\n",
         "line 13: malformed face record 0: more values than its 1 property"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mesh mesh;
        EXPECT_FALSE(Import(Write("strict.ply", kTriangleHeader + row.body), mesh));
        EXPECT_EQ(importer.LastError(), row.error);
    }
}

// Old exporters write free text in the header ("Created by ..."); other readers pass it over.
TEST_F(PlyImporterTest, UnknownHeaderLinesAreIgnoredWithAWarning) {
    const std::string text = Replace(kTriangleHeader, "format ascii 1.0\n", "format ascii 1.0\nCreated by OldScan 2.1\n") +
                             "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    for (Encoding encoding : {Encoding::Ascii, Encoding::Little}) {
        Mesh mesh;
        ASSERT_TRUE(Import(Write("created.ply", Encode(text, encoding)), mesh)) << importer.LastError();
        EXPECT_EQ(mesh.getNumFaces(), 1);
        EXPECT_EQ(importer.ImportWarnings(), "line 3: unknown header line ignored: Created by OldScan 2.1");
    }
}

TEST_F(PlyImporterTest, Utf16TextIsNamed) {
    std::string utf16 = "\xFF\xFE";
    // Every character here is ASCII, so a NUL after each one makes it little endian UTF-16,
    // matching the mark at the start.
    for (char c : kTriangleHeader + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n") utf16 += std::string{c, '\0'};
    Mesh mesh;
    EXPECT_FALSE(Import(Write("utf16.ply", utf16), mesh));
    EXPECT_EQ(importer.LastError(), "UTF-16 text is not supported");
}

// The binary body is read in blocks and windows, not whole: faces of mixed sizes over more than one
// window, a record larger than a window, and a header longer than the first piece read.
TEST_F(PlyImporterTest, BinaryFilesLargerThanTheReadWindowsAreReadWhole) {
    constexpr int kQuads = 250000;  // 250000 triangles and quads: about 7 MB of face records
    std::string comments;
    // About 113000 bytes of comments. The assertion before the import makes sure they stay above
    // 64 KB.
    for (int i = 0; i < 3000; ++i) comments += "comment scanner calibration line " + std::to_string(i) + "\n";
    // The extra element after the faces has no use in the mesh, but its record still has to be
    // walked.
    std::string text = "ply\nformat binary_little_endian 1.0\n" + comments + "element vertex 4\nproperty float x\n" +
                       "property float y\nproperty float z\nelement face " + std::to_string(2 * kQuads) +
                       "\nproperty list uchar int vertex_indices\nelement extra 1\nproperty list int int values\n" +
                       "end_header\n";
    // Writes a value's bytes in the machine's own order, which has to be little endian to match
    // the header. The size comes from the argument's type, so every call must pass exactly the
    // type the header declares.
    const auto put = [&](const auto& value) { text.append(reinterpret_cast<const char*>(&value), sizeof value); };
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f}) put(v);
    // Records of 13 and 17 bytes take turns, 7.5 million bytes in all, so a record's place cannot
    // be worked out from its number.
    for (int i = 0; i < kQuads; ++i) {
        put(uint8_t(3));
        for (int32_t v : {0, 1, 2}) put(v);
        put(uint8_t(4));
        for (int32_t v : {0, 1, 2, 3}) put(v);
    }
    constexpr int32_t kValues = 1500000;  // one record of 6 MB
    put(kValues);
    for (int32_t i = 0; i < kValues; ++i) put(i);
    ASSERT_GT(comments.size(), size_t(64) << 10);
    Mesh mesh;
    ASSERT_TRUE(Import(Write("windows.ply", text), mesh)) << importer.LastError();
    // Each pair of records gives three triangles, one from the triangle and two from the quad. The
    // last of them is the quad's (0, 2, 3).
    ASSERT_EQ(mesh.getNumFaces(), 3 * kQuads);
    EXPECT_EQ(mesh.faces[3 * kQuads - 1].v[2], 3u);
    EXPECT_EQ(importer.ImportWarnings(), "");
    // Cut inside the big record: the walk reaches the end of the file inside it.
    text.resize(text.size() - 4);
    // Vertices and faces are still complete, yet the import must fail: an element the mesh does
    // not use has to be there in full as well.
    EXPECT_FALSE(Import(Write("windows.ply", text), mesh));
    EXPECT_EQ(importer.LastError(), "header claims 1 extra but the file ends in extra record 0");
}

// An ascii body is read in line chunks: a record far into a large file is named by its line,
// counted over every chunk before it (blank lines included).
TEST_F(PlyImporterTest, AsciiErrorFarIntoALargeFileNamesItsLine) {
    constexpr int kVertices = 200000;
    std::string text = Replace(kTriangleHeader, "vertex 3", "vertex " + std::to_string(kVertices));
    // Every thousandth vertex has a blank line before it, 200 in all, which count as lines but not
    // as records.
    for (int i = 0; i < kVertices; ++i) text += i % 1000 == 0 ? "\n0 0 0\n" : "1 2 3\n";
    text += "3 0 1 2.5\n";
    const size_t line = 9 + kVertices + kVertices / 1000 + 1;
    Mesh mesh;
    EXPECT_FALSE(Import(Write("far.ply", text), mesh));
    EXPECT_EQ(importer.LastError(), "line " + std::to_string(line) + ": malformed face record 0: 2.5 is not an integer");
}
