// Broken files of every kind met in practice, one row each: the import fails with its reason, or
// succeeds and says what it doubts. Nothing broken passes for a sound mesh without a word.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/importers/conformance/PluginImporters.h"
#include "tests/support/ImporterTestSupport.h"

namespace {

// One file to import and what must come of it. Both suites below use it: BrokenFiles checks every
// expectation, while CutFiles uses only the extension and the bytes, besides the name that labels
// the test.
struct BrokenFile {
    const char* name;
    const char* extension;
    // May hold NUL bytes. A row with a NUL in a literal must give the length, or the string would
    // end at the first one.
    std::string bytes;
    bool imports;      // true: succeeds with the warning; false: fails with the reason
    // Empty means different things: a success must then have no warnings at all, while a failure
    // must still give some reason, whose words are left open.
    const char* text;  // a part of the reason or warning ("" for a success without warning)
    int faces = -1;    // triangles of a success (-1: not checked)
};

// GoogleTest calls this to print a parameter. Without it the raw bytes of the struct would fill
// the output of a failed test.
void PrintTo(const BrokenFile& c, std::ostream* out) {
    *out << c.name;
}

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Appends each word as it lies in memory, so the bytes are little-endian, as the binary files here
// need, only on a little-endian machine. There Bytes({1}) gives 1, 0, 0, 0.
std::string Bytes(std::initializer_list<uint32_t> words) {
    std::string out;
    for (uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
    return out;
}

// The same for floats, four bytes each and in the machine's byte order: nine values make the 36
// bytes of three PLY vertices.
std::string Floats(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) out.append(reinterpret_cast<const char*>(&v), 4);
    return out;
}

// A binary STL: the header, the count word, then facets of one triangle each.
std::string BinaryStl(uint32_t count, int facets, const std::string& header = "binary stl") {
    // The count and the number of facets are independent, so a header can claim more or less than
    // the file holds. The size is 84 + 50 * facets: BinaryStl(1000, 1) holds 134 bytes but claims
    // 84 + 50 * 1000 = 50084, and BinaryStl(2, 5) holds 334 but claims 184, which leaves the 150
    // bytes its warning names.
    std::string out = header;
    // Pads a short header and would cut a long one, so the count word is at byte 80 whatever text
    // is passed, even one that starts with "solid" like an ascii file.
    out.resize(80, ' ');
    out += Bytes({count});
    // A facet is 50 bytes: twelve floats for the normal and three corners, then two more bytes.
    // Every facet is the same triangle, so the face counts expected below also require that
    // repeated triangles are kept.
    for (int t = 0; t < facets; ++t)
        out += Floats({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}) + std::string(2, '\0');
    return out;
}

// One whole facet without the solid and endsolid lines, which the rows add as they need. Its first
// 50 characters end right after the second "vertex ": 19 for the facet line, 11 for the loop line,
// 13 for the first vertex and 7 more. The row that cuts it there therefore expects a malformed
// vertex line.
const std::string kAsciiFacet =
    "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";

std::string PlyHeader(const char* format, const std::string& vertices,
                      const std::string& faces = "1") {
    return std::string("ply\nformat ") + format + " 1.0\nelement vertex " + vertices +
           "\nproperty float x\nproperty float y\nproperty float z\nelement face " + faces +
           "\nproperty list uchar int vertex_indices\nend_header\n";
}

// The data is the same whatever counts are passed: 36 bytes of vertices, then one face of 13
// bytes, a count byte and three indices. With two billion faces claimed, record 0 can be read and
// the file ends in record 1. Cut 20 bytes after the header it ends within the vertices; cut 2
// bytes before its end it stops within face record 0.
std::string BinaryPlyTriangle(const std::string& vertices = "3", const std::string& faces = "1") {
    return PlyHeader("binary_little_endian", vertices, faces) +
           Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + "\3" + Bytes({0, 1, 2});
}

// A small COLLADA scene with one triangle. It is used cut to half its length, which leaves
// elements open and so is not well-formed XML.
const std::string kDae = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_geometries><geometry id="g"><mesh>
    <source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
      <technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/>
      <param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
    <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
    <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="s"><node><instance_geometry url="#g"/></node></visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";

// The rows are grouped by format, and each name becomes part of a test name, so it must be unique
// and hold only letters, digits and underscores. A reason or warning is matched as a part of the
// message, but its wording, line numbers and byte counts must agree exactly; changing a helper
// above can therefore break rows that use it.
std::vector<BrokenFile> Cases() {
    // The length is given because the text holds a NUL: 35 written bytes and the closing NUL make
    // 36. That is also exactly three PLY vertices of 12 bytes, so the row that puts this after a
    // binary header has its vertices filled and expects the file to end in face record 0. Keep the
    // length in step with the literal.
    const std::string garbage("\x01\x7f\xff garbage \x00\x13\x80\x90 not a mesh\n%%%%\n\xfe\xfe",
                              36);
    // Among the OBJ rows, files without faces differ by their last line. Three vertices with the
    // line end in place import as a point cloud with a warning and 0 faces; when the last line has
    // no line end the import must fail, since faces may have been lost. With faces present, a
    // missing line end is only a warning. A relative index counts back from the vertices read so
    // far: after three of them -3 is the first, so -4 is out of range.
    return {
        // OBJ
        {"obj_empty", "obj", "", false, "no vertices"},
        {"obj_comments_only", "obj", "# nothing but\n# comments\n\n", false, "no vertices"},
        {"obj_binary_garbage", "obj", garbage, false, "no vertices"},
        {"obj_vertex_with_two_numbers", "obj", "v 0 0 0\nv 1 0\n", false,
         "line 2: a vertex without three coordinates"},
        {"obj_vertex_not_a_number", "obj", "v 0 zero 0\nf 1 1 1\n", false,
         "line 1: a vertex without three coordinates"},
        {"obj_nan_vertex", "obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", false,
         "vertex 1 is not a finite point"},
        {"obj_infinite_vertex", "obj", kTriangle + "v 0 inf 0\nf 1 2 4\n", false,
         "vertex 4 is not a finite point"},
        {"obj_face_index_huge", "obj", "v 0 0 0\n\nf 1 1 99999999\n", false,
         "line 3: face index 99999999 out of range (1 vertex)"},
        {"obj_face_index_zero", "obj", kTriangle + "f 0 1 2\n", false,
         "line 4: face index 0 out of range (3 vertices)"},
        {"obj_relative_index_before_start", "obj", kTriangle + "f -1 -2 -4\n", false,
         "line 4: face index -4 out of range (3 vertices before it)"},
        {"obj_index_beyond_2_40", "obj", kTriangle + "f 1 2 99999999999999999999\n", false,
         "line 4: a face corner that is not an index"},
        {"obj_face_with_two_corners", "obj", kTriangle + "f 1 2\n", false,
         "line 4: a face with fewer than three corners"},
        {"obj_corner_with_junk", "obj", kTriangle + "f 1 2x 3\n", false,
         "line 4: a face corner that is not an index"},
        {"obj_texture_index_out_of_range", "obj", kTriangle + "vt 0 0\nf 1/1 2/2 3/1\n", false,
         "line 5: face texture index 2 out of range (1 texture vertex)"},
        {"obj_normal_index_out_of_range", "obj", kTriangle + "vn 0 0 1\nf 1//1 2//1 3//9\n", false,
         "line 5: face normal index 9 out of range (1 normal)"},
        {"obj_texture_vertex_without_u", "obj", kTriangle + "vt\nf 1 2 3\n", false,
         "line 4: a texture vertex without u"},
        {"obj_normal_with_two_numbers", "obj", kTriangle + "vn 0 1\nf 1 2 3\n", false,
         "line 4: a normal without three coordinates"},
        {"obj_cut_in_the_vertices", "obj", "v 0 0 0\nv 1 0 0\nv 0 1 0.2", false,
         "no faces, and the last line has no line end"},
        {"obj_cut_after_the_vertices", "obj", kTriangle, true, "no faces: read as a point cloud",
         0},
        {"obj_cut_in_the_faces", "obj", kTriangle + "v 1 1 0\nf 1 2 3\nf 2 4 3", true,
         "the last line has no line end", 2},
        {"obj_cut_in_a_face", "obj", kTriangle + "f 1 2 3\nf 1 2", false,
         "line 5: a face with fewer than three corners"},
        {"obj_byte_order_mark", "obj", "\xEF\xBB\xBF" + kTriangle + "f 1 2 3\n", true, "", 1},
        {"obj_missing_material_file", "obj",
         "mtllib gone.mtl\n" + kTriangle + "usemtl a\nf 1 2 3\n", true,
         "cannot read material file gone.mtl", 1},
        {"obj_nul_bytes_in_a_vertex", "obj",
         std::string("v 0 0 0\nv 1\0 0 0\nv 0 1 0\nf 1 2 3\n", 34), false,
         "line 2: a vertex without three coordinates"},
        {"obj_nul_padding", "obj", kTriangle + "f 1 2 3\n" + std::string(4096, '\0'), true,
         "4096 bytes after the last line, all NUL (not read)", 1},
        {"obj_utf16", "obj", std::string("\xFF\xFEv\0 \0" "1\0\n\0", 10), false, "UTF-16 text is not supported"},
        {"obj_broken_exponent", "obj", "v 0 0 0\nv 3.1+e2 0 0\nv 0 1 0\nf 1 2 3\n", false,
         "line 2: a vertex without three coordinates: 3.1+e2 is not a number"},
        {"obj_indices_to_nothing", "obj", kTriangle + "f 1/99/7 2/0/0 3/-5/1\n", false,
         "line 4: face texture index 99 out of range (0 texture vertices)"},
        // PLY
        {"ply_empty", "ply", "", false, "not a PLY file"},
        {"ply_wrong_magic", "ply", "plx\nformat ascii 1.0\nend_header\n", false, "not a PLY file"},
        {"ply_binary_garbage", "ply", garbage, false, "not a PLY file"},
        {"ply_magic_only", "ply", "ply\n", false, "the header has no end_header line"},
        {"ply_no_format", "ply", "ply\nelement vertex 0\nend_header\n", false,
         "the header has no format line"},
        {"ply_unknown_encoding", "ply", "ply\nformat binary_middle_endian 1.0\nend_header\n", false,
         "unknown encoding binary_middle_endian"},
        {"ply_unknown_type", "ply",
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty quad x\nend_header\n", false,
         "unknown property type quad"},
        {"ply_negative_count", "ply", PlyHeader("ascii", "-1"), false, "bad element count"},
        {"ply_no_positions", "ply",
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n1\n", false,
         "the vertex element has no x, y and z"},
        {"ply_huge_vertex_count_binary", "ply",
         PlyHeader("binary_little_endian", "2000000000") + Bytes({0}), false,
         "header claims 2000000000 vertices but 4 bytes follow"},
        {"ply_huge_face_count_binary", "ply", BinaryPlyTriangle("3", "2000000000"), false,
         "header claims 2000000000 faces but the file ends in face record 1"},
        {"ply_huge_vertex_count_ascii", "ply", PlyHeader("ascii", "2000000000") + "0 0 0\n", false,
         "header claims 2000000000 vertices but 1 record follows"},
        {"ply_missing_face_ascii", "ply", PlyHeader("ascii", "3") + "0 0 0\n1 0 0\n0 1 0\n", false,
         "header claims 1 face but 0 records follow"},
        {"ply_cut_in_the_vertices", "ply",
         BinaryPlyTriangle().substr(0, PlyHeader("binary_little_endian", "3").size() + 20), false,
         "header claims 3 vertices but 20 bytes follow"},
        {"ply_cut_in_the_faces", "ply",
         BinaryPlyTriangle().substr(0, BinaryPlyTriangle().size() - 2), false,
         "header claims 1 face but the file ends in face record 0"},
        {"ply_index_out_of_range", "ply",
         PlyHeader("ascii", "3") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n", false,
         "face record 0: vertex index 7 out of range (3 vertices)"},
        {"ply_malformed_record", "ply", PlyHeader("ascii", "3") + "0 0 0\n1 x 0\n0 1 0\n3 0 1 2\n",
         false, "malformed vertex record 1"},
        {"ply_nan_vertex", "ply", PlyHeader("ascii", "3") + "0 0 0\nnan 0 0\n0 1 0\n3 0 1 2\n",
         false, "vertex 2 is not a finite point"},
        {"ply_no_vertices", "ply", PlyHeader("ascii", "0", "0"), false, "no vertices"},
        {"ply_byte_order_mark", "ply",
         "\xEF\xBB\xBF" + PlyHeader("ascii", "3") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", true, "", 1},
        {"ply_garbage_after_the_header", "ply", PlyHeader("binary_little_endian", "3") + garbage,
         false, "header claims 1 face but the file ends in face record 0"},
        {"ply_nul_padding_binary", "ply", BinaryPlyTriangle() + std::string(4096, '\0'), true,
         "4096 bytes after the header's elements (not read)", 1},
        {"ply_data_after_the_faces_binary", "ply", BinaryPlyTriangle() + "junk", true,
         "4 bytes after the header's elements (not read)", 1},
        {"ply_record_after_the_faces_ascii", "ply", PlyHeader("ascii", "3") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 2\n",
         true, "1 record after the header's elements (not read)", 1},
        {"ply_unknown_header_line", "ply",
         "ply\nformat ascii 1.0\nCreated by OldScan\n" + PlyHeader("ascii", "3").substr(21) + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         true, "line 3: unknown header line ignored: Created by OldScan", 1},
        {"ply_fractional_index", "ply", PlyHeader("ascii", "3") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 1.9\n", false,
         "line 13: malformed face record 0: 1.9 is not an integer"},
        {"ply_more_values_than_properties", "ply", PlyHeader("ascii", "3") + "0 0 0\n1 0 0 1\n0 1 0\n3 0 1 2\n", false,
         "line 11: malformed vertex record 1: more values than its 3 properties"},
        {"ply_utf16", "ply", std::string("\xFF\xFEp\0l\0y\0\n\0", 10), false, "UTF-16 text is not supported"},
        // STL
        {"stl_empty", "stl", "", false, "not an STL file"},
        {"stl_short_binary", "stl", std::string(40, '\x07'), false, "not an STL file"},
        {"stl_count_above_the_data", "stl", BinaryStl(1000, 1), false,
         "the header counts 1000 triangles (50084 bytes) but the file holds 134 bytes, room for 1 triangle: it is cut short or its count is wrong"},
        {"stl_huge_count", "stl", BinaryStl(2000000000, 0), false,
         "the header counts 2000000000 triangles (100000000084 bytes) but the file holds 84 bytes, room for 0 triangles: it is cut short or its count is wrong"},
        {"stl_count_below_the_data", "stl", BinaryStl(2, 5), true,
         "the header counts 2 triangles (184 bytes) but the file holds 334 bytes, room for 5 triangles: the 150 bytes after them are not read", 2},
        {"stl_count_below_the_data_solid_header", "stl", BinaryStl(2, 5, "solid part"), true,
         "the header counts 2 triangles (184 bytes) but the file holds 334 bytes, room for 5 triangles: the 150 bytes after them are not read", 2},
        {"stl_binary_solid_header", "stl", BinaryStl(3, 3, "solid exported"), true, "", 3},
        {"stl_binary_nan", "stl",
         BinaryStl(1, 0) + Floats({0, 0, 1, NAN, 0, 0, 1, 0, 0, 0, 1, 0}) + std::string(2, '\0'),
         false, "vertex 1 is not a finite point"},
        {"stl_no_facets_binary", "stl", BinaryStl(0, 0), false, "no facets"},
        {"stl_no_facets_ascii", "stl", "solid empty\nendsolid empty\n", false, "no facets"},
        {"stl_ascii_unknown_keyword", "stl",
         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvortex 1 0 0\n", false,
         "malformed line: vortex"},
        {"stl_ascii_bad_number", "stl",
         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 zero\n", false,
         "malformed line: vertex"},
        {"stl_ascii_two_corners", "stl",
         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 "
         "0\nendloop\nendfacet\nendsolid a\n",
         false, "a facet without three vertices"},
        {"stl_ascii_nul_bytes", "stl",
         "solid a\n" + kAsciiFacet + std::string(4, '\0') + "endsolid a\n", false,
         "binary data in an ascii STL file"},
        {"stl_ascii_cut_in_a_facet", "stl", "solid a\n" + kAsciiFacet + kAsciiFacet.substr(0, 50),
         false, "malformed line: vertex"},
        {"stl_ascii_without_endsolid", "stl", "solid a\n" + kAsciiFacet, true,
         "the file ends without endsolid", 1},
        {"stl_ascii_byte_order_mark", "stl", "\xEF\xBB\xBFsolid a\n" + kAsciiFacet + "endsolid a\n",
         true, "", 1},
        // Assimp
        {"dae_empty", "dae", "", false, "Unable to read file, malformed XML"},
        {"dae_binary_garbage", "dae", garbage, false, "Unable to read file, malformed XML"},
        {"dae_cut_short", "dae", kDae.substr(0, kDae.size() / 2), false, ""},
        {"glb_wrong_magic", "glb", "glTX" + Bytes({2, 12}), false, ""},
        {"off_bad_counts", "off", "OFF\n3 1 0\n0 0 0\n1 0 0\n", false, ""},
    };
}

// WithParamInterface adds GetParam to a fixture that already has a base of its own, here the one
// for scratch files.
class BrokenFiles : public ScratchFolderTest, public testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFiles, FailWithTheirReasonOrImportWithAWarning) {
    const BrokenFile& c = GetParam();
    const std::string plugin = PluginFileFor(c.extension);
    // The skip leaves the test at once, so a build without this plug-in reports it as skipped and
    // not as failed.
    if (!PluginBuilt(plugin)) GTEST_SKIP() << "plug-in not built: " << plugin;
    const PluginImport result =
        ImportWith(plugin, Write(std::string("broken.") + c.extension, c.bytes));
    if (c.imports) {
        // Stops here on a failed import, as the checks on warnings and faces below mean nothing
        // without a mesh.
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.error, "");
        if (*c.text) {
            EXPECT_NE(result.warnings.find(c.text), std::string::npos) << result.warnings;
        } else {
            // Files that are unusual but sound, such as one with a byte order mark or a binary STL
            // whose header starts with "solid", must not raise a false alarm.
            EXPECT_EQ(result.warnings, "");
        }
        // 0 is a real expectation, for the point cloud, so only a negative count turns the check
        // off.
        if (c.faces >= 0) {
            EXPECT_EQ(result.mesh.getNumFaces(), c.faces);
        }
    } else {
        // These checks do not stop the test, so one run shows everything wrong with a failure: its
        // reason, stray warnings and leftover mesh data.
        EXPECT_FALSE(result.ok);
        // Needed besides the search below: an empty text is found in any string, so a row that
        // leaves its reason open would otherwise pass with no reason given.
        EXPECT_NE(result.error, "");
        EXPECT_NE(result.error.find(c.text), std::string::npos) << result.error;
        EXPECT_EQ(result.warnings, "");
        // A failed import must not hand over what it had read: obj_cut_in_a_face has three good
        // vertices and a good face before its bad line, yet the mesh must be empty.
        EXPECT_EQ(result.mesh.getNumVerts(), 0);
        EXPECT_EQ(result.mesh.getNumFaces(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenFiles, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BrokenFile>& info) {
                             // Names the test after its row instead of its index, so a failure
                             // names the broken file and adding a row does not rename the others.
                             return std::string(info.param.name);
                         });

// Every cut of a sound file, at every length, fails with a reason or imports what it holds
// and says the file may be cut short; none passes silently.
class CutFiles : public ScratchFolderTest, public testing::WithParamInterface<BrokenFile> {};

// Imports each sound file once whole and then once for every shorter length. The cost grows with
// the file, as the three-facet binary STL alone takes 234 cuts, so samples should stay small.
TEST_P(CutFiles, EveryLengthFailsOrWarns) {
    const BrokenFile& c = GetParam();
    const std::string plugin = PluginFileFor(c.extension);
    if (!PluginBuilt(plugin)) GTEST_SKIP() << "plug-in not built: " << plugin;
    // The whole file sets the face count the cuts are measured against. It only has to import;
    // warnings about it are not checked here.
    const PluginImport whole =
        ImportWith(plugin, Write(std::string("whole.") + c.extension, c.bytes));
    ASSERT_TRUE(whole.ok) << whole.error;
    // Starts with the empty file and stops one byte short of the whole.
    for (size_t length = 0; length < c.bytes.size(); ++length) {
        const PluginImport cut =
            ImportWith(plugin, Write(std::string("cut.") + c.extension, c.bytes.substr(0, length)));
        if (cut.ok) {
            // A cut can lose faces but not gain them; more than the whole file has would mean the
            // remaining bytes were misread.
            EXPECT_LE(cut.mesh.getNumFaces(), whole.mesh.getNumFaces()) << length;
            // A cut just after a line end cannot be told from a shorter file where no count says
            // otherwise; every other cut must say so.
            const bool atLineEnd = length > 0 && c.bytes[length - 1] == '\n';
            // A warning is asked for only when faces are missing and the cut is inside a line. The
            // OBJ sample has three triangles: cut after the line of its quad it holds two and may
            // pass silently, but a cut inside a line that still imports with fewer must warn.
            // Losing just the final line end keeps all faces, so nothing is asked.
            if (cut.mesh.getNumFaces() < whole.mesh.getNumFaces() && !atLineEnd) {
                EXPECT_NE(cut.warnings, "") << "a cut at " << length << " passed for a sound file";
            }
        } else {
            // Where the reader notices the cut depends on the length, so any reason will do, but
            // there must be one.
            EXPECT_NE(cut.error, "") << length;
        }
    }
}

// The OBJ sample packs in many forms so that cuts land inside each: a vertex with six numbers,
// corners with texture and normal indices, a quad, relative indices and a face continued over two
// lines. The others give a binary and an ascii form of PLY and STL.
INSTANTIATE_TEST_SUITE_P(
    Sound, CutFiles,
    testing::Values(
        BrokenFile{
            "obj", "obj",
            "mtllib none.mtl\no a\nv 0 0 0 1 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\n"
            "vn 0 0 1\nusemtl x\ns 1\nf 1/1/1 2/2/1 3/1/1 4/2/1\nf -1 -2 \\\n -3\n",
            true, ""},
        BrokenFile{"ply_binary", "ply", BinaryPlyTriangle(), true, ""},
        BrokenFile{"ply_ascii", "ply", PlyHeader("ascii", "3") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
                   true, ""},
        BrokenFile{"stl_binary", "stl", BinaryStl(3, 3), true, ""},
        BrokenFile{"stl_ascii", "stl", "solid a\n" + kAsciiFacet + kAsciiFacet + "endsolid a\n",
                   true, ""}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

}  // namespace
