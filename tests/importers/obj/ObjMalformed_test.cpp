// Bad OBJ input fails the import with a reason, never a crash.
#include <gtest/gtest.h>

#include "tests/importers/obj/ObjTestSupport.h"

namespace {

// The name goes to gtest unchanged, so it may hold only letters, digits and underscores.
struct MalformedCase {
    const char* name;
    std::string text;
    const char* reason;  // a part of the error text
};

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Keeps the raw bytes of the text, control characters and NULs among them, out of gtest's
// messages.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class ObjMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(ObjMalformed, FailsWithAReason) {
    const ObjImportResult result = ImportObjText(GetParam().text);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
    // A failed import hands back an empty mesh, also where the vertices were fine and only a later
    // face was refused.
    EXPECT_EQ(result.mesh.getNumVerts(), 0);
    EXPECT_EQ(result.mesh.getNumFaces(), 0);
}

// Index 0 is refused because OBJ counts from 1, and -4 because with three vertices it points
// before the first. Where a face has several bad indices, the first one met is named: 99 before 7.
// The UTF-16 texts give their length because they contain NULs, at which a plain literal would
// end. Their literals are split so that "\0" followed by the digit 0 is not read as one octal
// escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjMalformed,
    testing::Values(MalformedCase{"Empty", "", "no vertices"},
                    MalformedCase{"Garbage", "\x01\x7f\xff garbage \x00\x13 not obj\n%%%%\n", "no vertices"},
                    MalformedCase{"TruncatedVertex", "v 0 0 0\nv 1 0 0\nv 0 1", "line 3: a vertex without three coordinates"},
                    MalformedCase{"TruncatedFace", kTriangle + "f 1 2", "a face with fewer than three corners"},
                    MalformedCase{"VertexNotANumber", "v 0 zero 0\n", "a vertex without three coordinates"},
                    MalformedCase{"IndexZero", kTriangle + "f 0 1 2\n", "line 4: face index 0 out of range (3 vertices)"},
                    MalformedCase{"IndexPastTheEnd", kTriangle + "f 1 2 4\n", "line 4: face index 4 out of range (3 vertices)"},
                    MalformedCase{"RelativeBeforeTheStart", kTriangle + "f -1 -2 -4\n", "out of range"},
                    MalformedCase{"HugeIndex", kTriangle + "f 1 2 99999999999999999999999\n", "not an index"},
                    MalformedCase{"TextureVertexOutOfRange", kTriangle + "vt 0 0\nf 1/1 2/2 3/1\n",
                                  "line 5: face texture index 2 out of range (1 texture vertex)"},
                    MalformedCase{"NormalOutOfRange", kTriangle + "vn 0 0 1\nf 1//1 2//1 3//9\n", "line 5: face normal index 9 out of range (1 normal)"},
                    MalformedCase{"CornerWithJunk", kTriangle + "f 1 2x 3\n", "not an index"},
                    MalformedCase{"BrokenExponent", "v 0 0 0\nv 1 0 3.1+e2\nv 0 1 0\nf 1 2 3\n",
                                  "line 2: a vertex without three coordinates: 3.1+e2 is not a number"},
                    MalformedCase{"NumbersWithoutBlanks", "v 0 0 0\nv 1 0+3\nv 0 1 0\nf 1 2 3\n",
                                  "line 2: a vertex without three coordinates: 0+3 is not a number"},
                    MalformedCase{"VertexColourJunk", "v 0 0 0 1 0 0x\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
                                  "line 1: a vertex line where 0x is not a number"},
                    MalformedCase{"NormalJunk", kTriangle + "vn 0 0 1e\nf 1//1 2//1 3//1\n",
                                  "line 4: a normal without three coordinates: 1e is not a number"},
                    MalformedCase{"TextureVertexJunk", kTriangle + "vt 0.5 abc\nf 1/1 2/1 3/1\n",
                                  "line 4: a texture vertex line where abc is not a number"},
                    // Indices to elements the file does not have, texture vertices and normals alike.
                    MalformedCase{"IndicesToNothing", kTriangle + "f 1/99/7 2/0/0 3/-5/1\n",
                                  "line 4: face texture index 99 out of range (0 texture vertices)"},
                    MalformedCase{"NormalIndexToNothing", kTriangle + "f 1//7 2//7 3//7\n",
                                  "line 4: face normal index 7 out of range (0 normals)"},
                    MalformedCase{"Utf16WithMark", std::string("\xFF\xFEv\0 \0" "0\0 \0" "0\0 \0" "0\0\n\0", 18),
                                  "UTF-16 text is not supported"},
                    MalformedCase{"Utf16BigEndianWithoutMark", std::string("\0v\0 \0" "0\0 \0" "0\0 \0" "0\0\n", 16),
                                  "UTF-16 text is not supported"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// The reason's line number counts the lines of every chunk before the one that failed, in both
// passes, also where a continued line spans a chunk's planned end.
TEST(ObjMalformed, ALineFarIntoALargeFileIsNamedByItsNumber) {
    std::string text;
    // Statements 999, 1999 and so on are split over two lines, which makes 100 continued ones
    // among the 100000.
    for (int i = 0; i < 100000; ++i) text += i % 1000 == 999 ? "v 1 \\\n 2 3\n" : "v 1 2 3\n";
    const size_t lines = 100000 + 100;  // each continued statement takes two lines
    const ObjImportResult scanned = ImportObjText(text + "f 1 2\n");
    EXPECT_EQ(scanned.error, "line " + std::to_string(lines + 1) + ": a face with fewer than three corners");
    const ObjImportResult read = ImportObjText(text + "f 1 2 3\nv 1 x 3\n");
    EXPECT_EQ(read.error, "line " + std::to_string(lines + 2) + ": a vertex without three coordinates: x is not a number");
}

TEST(ObjMalformed, MissingFileFails) {
    const ObjImportResult result = ImportObjFile(L"/no/such/folder/model.obj");
    EXPECT_FALSE(result.ok);
    // The whole text is compared, so the wording may not vary with the platform.
    EXPECT_EQ(result.error, "cannot open: no such file or directory");
}

// Every prefix of a valid file either imports or fails cleanly.
TEST(ObjMalformed, EveryTruncationImportsOrFails) {
    // Mixes colours, texture vertices, normals, a material, a smoothing group, relative indices
    // and a continued line, so that the cuts fall inside each kind of statement.
    const std::string text =
        "mtllib none.mtl\no a\nv 0 0 0 1 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
        "usemtl x\ns 1\nf 1/1/1 2/2/1 3/1/1 4/2/1\nf -1 -2 \\\n -3\n";
    ObjTempFolder folder;
    // Runs from the empty file up to and including the whole text.
    for (size_t length = 0; length <= text.size(); ++length) {
        const ObjImportResult result = ImportObjFile(folder.Write("cut.obj", text.substr(0, length)));
        if (!result.ok) {
            // Success is not judged, because many prefixes are valid files: cut after "3/1/1", the
            // quad is simply a triangle. A failure, though, has to give its reason.
            EXPECT_FALSE(result.error.empty()) << length;
        }
    }
}

}  // namespace
