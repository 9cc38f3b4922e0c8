/*
 * Drives the STL importer with files on disk and compares the mesh, error text and axis it gives
 * with expected values. Facet lists become binary or ASCII bytes in the helpers at the top, Write
 * puts them in a file, and the fixture's Import runs the importer through its ISceneImportExt
 * interface. The axis tests call the importer directly, because the fixture's Import keeps its
 * FileAxis to itself. The bad binary files and the truncated ones are cut or patched from
 * well-formed bytes, so a change to the layout written here reaches those tests too.
 */
#include "importers/stl/StlImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/SceneImport.h"
#include "importapi/ISceneImportExt.h"
#include "tests/support/ImporterTestSupport.h"

namespace fs = std::filesystem;

namespace {

// One STL triangle. Corners are stored per facet, so neighbours repeat the points they share until
// the importer welds them.
struct Facet {
    Point3 normal;
    Point3 v[3];
};

// The facets of tests/fixtures/stl/square.stl: a square of two facets (the second with a zero
// normal) in one solid, a wall facet in a second solid.
const std::vector<Facet> kSquare = {
    {{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
    {{0, 0, 0}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    {{0, -1, 0}, {{0, 0, 0}, {1, 0, -1.5f}, {1, 0, 0}}},
};

// A binary STL; its header starts with "solid" as many writers' do.
std::string Binary(const std::vector<Facet>& facets) {
    // The text is shorter than 80 bytes and resize pads it with spaces. The count therefore starts
    // at offset 80, which WithCount relies on.
    std::string bytes = "solid written by a binary writer";
    bytes.resize(80, ' ');
    const auto put = [&](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
    const uint32_t count = static_cast<uint32_t>(facets.size());
    put(&count, 4);
    for (const Facet& f : facets) {
        // A record is 12 + 36 + 2 = 50 bytes, copied straight from memory, so Point3 has to be
        // three packed floats. kSquare gives 84 + 3 * 50 = 234 bytes.
        put(&f.normal, 12);
        put(f.v, 36);
        const uint16_t attribute = 0;
        put(&attribute, 2);
    }
    return bytes;
}

// The point lambda ends its own line, which is why "outer loop" lands on the line after the normal
// although it is appended to the same string.
std::string Ascii(const std::vector<Facet>& facets) {
    std::string text = "solid generated\n";
    const auto point = [](const Point3& p) {
        char line[96];
        // Nine significant digits bring a float back to the same value when parsed, so the tests
        // can compare vertices exactly.
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", p.x, p.y, p.z);
        return std::string(line);
    };
    for (const Facet& f : facets) {
        text += "facet normal " + point(f.normal) + " outer loop\n";
        for (const Point3& v : f.v) text += "  vertex " + point(v);
        text += " endloop\nendfacet\n";
    }
    return text + "endsolid generated\n";
}

// Each test gets a new importer, but several imports inside one test share it, so state left by
// one import would show in the next.
class StlImporterTest : public ScratchFolderTest {
protected:
    bool Import(const fs::path& path, Mesh& mesh, const std::wstring& options = L"",
                ImportProgressCallback* progress = nullptr) {
        MaterialSet materials;
        FileAxis axis;
        ISceneImportExt& ext = importer;
        // Set on every call: the null default also clears a callback that an earlier import in the
        // same test had set.
        ext.SetProgressCallback(progress);
        const bool ok = ext.Import(mesh, path.wstring().c_str(), &axis, materials, options);
        // STL imports bring no materials, and this is checked on failed imports as well.
        EXPECT_TRUE(materials.materials.empty());
        return ok;
    }

    importers::StlImporter importer;
};

enum class Encoding { Ascii, Binary };

struct Expected {
    const char* name;
    const wchar_t* options;
    std::vector<Point3> verts;
    std::vector<std::array<DWORD, 3>> faces;
};

// The soup has three vertices per facet, nine in all. Welding numbers points by first appearance:
// facet 1 adds (0, 1, 0) as 3, facet 2 adds (1, 0, -1.5) as 4 and finds (1, 0, 0) again as 1, so
// its face reads 0, 4, 1.
const Expected kExpected[] = {
    {"Soup",
     L"",
     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, -1.5f}, {1, 0, 0}},
     {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}},
    {"Welded",
     L"weld=on",
     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, -1.5f}},
     {{0, 1, 2}, {0, 2, 3}, {0, 4, 1}}},
};

class StlEncodings : public StlImporterTest,
                     public testing::WithParamInterface<std::tuple<Encoding, Expected>> {};

TEST_P(StlEncodings, GiveTheSameMesh) {
    const auto& [encoding, expected] = GetParam();
    // The ASCII cases read the stored fixture while the binary ones are written from kSquare, so
    // the fixture and kSquare have to be changed together.
    const fs::path path = encoding == Encoding::Ascii ? fs::path(KORVANE_FIXTURES) / "stl" / "square.stl"
                                                      : Write("square.stl", Binary(kSquare));
    Mesh mesh;
    ASSERT_TRUE(Import(path, mesh, expected.options)) << importer.LastError();
    ASSERT_EQ(mesh.getNumVerts(), static_cast<int>(expected.verts.size()));
    ASSERT_EQ(mesh.getNumFaces(), 3);
    for (size_t i = 0; i < expected.verts.size(); ++i) EXPECT_EQ(mesh.verts[i], expected.verts[i]) << i;
    const MeshNormalSpec* normalSpec = mesh.GetSpecifiedNormals();
    ASSERT_NE(normalSpec, nullptr);
    ASSERT_EQ(normalSpec->GetNumNormals(), 3);
    // The zero normal of facet 1 is replaced by the facet's own.
    const std::vector<Point3> normals = {{0, 0, 1}, {0, 0, 1}, {0, -1, 0}};
    // There is one normal per facet, so all three corners of face f name normal f, welded or not.
    // For facet 1 the corners give (1, 1, 0) x (0, 1, 0) = (0, 0, 1).
    for (int f = 0; f < 3; ++f) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(mesh.faces[f].v[c], expected.faces[f][c]) << f;
            EXPECT_EQ(normalSpec->faces[f].n[c], f);
        }
        EXPECT_EQ(normalSpec->normals[f], normals[f]) << f;
        EXPECT_EQ(mesh.faces[f].flags & EDGE_ALL, EDGE_ALL);
        EXPECT_EQ(mesh.faces[f].getMatID(), 0);
    }
    EXPECT_FALSE(mesh.mapSupport(0));
    EXPECT_FALSE(mesh.mapSupport(1));
}

INSTANTIATE_TEST_SUITE_P(All, StlEncodings,
                         testing::Combine(testing::Values(Encoding::Ascii, Encoding::Binary),
                                          testing::ValuesIn(kExpected)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Encoding::Ascii ? "Ascii" : "Binary") +
                                    std::get<1>(info.param).name;
                         });

// One zero normal among others is computed from its facet, as in GiveTheSameMesh; when all of them
// are zero, the mesh gets no specified normals at all.
TEST_F(StlImporterTest, AllZeroNormalsOrNormalsOffGiveNoSpecifiedNormals) {
    std::vector<Facet> zero = kSquare;
    for (Facet& f : zero) f.normal = {};
    for (const std::string& bytes : {Binary(zero), Ascii(zero)}) {
        Mesh mesh;
        ASSERT_TRUE(Import(Write("zero.stl", bytes), mesh)) << importer.LastError();
        EXPECT_EQ(mesh.GetSpecifiedNormals(), nullptr);
        EXPECT_EQ(mesh.getNumFaces(), 3);
    }
    Mesh mesh;
    // kSquare has usable normals, so here only the option can be the reason for their absence.
    ASSERT_TRUE(Import(Write("off.stl", Binary(kSquare)), mesh, L"normals=off"));
    EXPECT_EQ(mesh.GetSpecifiedNormals(), nullptr);
}

// 0.0f == -0.0f holds, so a weld that compared by value would give three vertices. Four are
// expected: the -0.0f corner becomes vertex 3, while (1, 0, 0) is found again as vertex 1.
TEST_F(StlImporterTest, WeldKeepsNegativeZeroApart) {
    std::vector<Facet> facets = {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                 {{0, 0, 1}, {{-0.0f, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};
    Mesh mesh;
    ASSERT_TRUE(Import(Write("zeros.stl", Binary(facets)), mesh, L"weld=on"));
    EXPECT_EQ(mesh.getNumVerts(), 4);
    EXPECT_EQ(mesh.faces[1].v[0], 3u);
    EXPECT_EQ(mesh.faces[1].v[1], 1u);
}

TEST_F(StlImporterTest, YUpOptionTurnsAndScales) {
    Mesh mesh;
    MaterialSet materials;
    FileAxis axis;
    const fs::path path = Write("square.stl", Binary(kSquare));
    ASSERT_TRUE(importer.Import(mesh, path.wstring().c_str(), &axis, materials, L"up=y;scale=10"));
    EXPECT_EQ(axis.quarterTurns, 1);
    EXPECT_EQ(axis.unitScale, 10.0f);
    // Unwelded, corner 1 of facet 2 is vertex 2 * 3 + 1 = 7. The turn takes (x, y, z) to (x, -z,
    // y), giving (1, 1.5, 0), and the scale makes it (10, 15, 0).
    EXPECT_EQ(mesh.verts[7], Point3(10, 15, 0));  // file (1, 0, -1.5)
    // Normals are turned but not scaled, so this one keeps its unit length.
    EXPECT_EQ(mesh.GetSpecifiedNormals()->normals[2], Point3(0, 0, -1));  // file (0, -1, 0)
}

TEST_F(StlImporterTest, DefaultIsZUp) {
    Mesh mesh;
    MaterialSet materials;
    FileAxis axis;
    const fs::path path = Write("square.stl", Binary(kSquare));
    ASSERT_TRUE(importer.Import(mesh, path.wstring().c_str(), &axis, materials, L""));
    EXPECT_EQ(axis.quarterTurns, 0);
    std::wstring options = L"Weld=ON;up=z";
    // Configure rewrites the string in place: the default up=z is dropped, and Weld=ON stays but
    // is found under its lower-case name.
    importer.Configure(options, 1, nullptr);
    EXPECT_EQ(options.find(L"up"), std::wstring::npos);
    EXPECT_NE(options.find(L"weld"), std::wstring::npos);
}

struct BadCase {
    const char* name;
    std::string bytes;
};

// cut must not exceed the size: the unsigned subtraction would wrap and substr would return the
// whole string.
std::string Truncated(std::string bytes, size_t cut) { return bytes.substr(0, bytes.size() - cut); }

// Overwrites the facet count behind the 80-byte header, so bytes must hold at least 84 bytes.
std::string WithCount(std::string bytes, uint32_t count) {
    std::memcpy(bytes.data() + 80, &count, 4);
    return bytes;
}

// Must stay below kSquare, which has to be constructed before Binary reads it here. A count of 4
// needs 284 bytes where 234 exist. With 0xFFFFFFFF, 84 + 50 * count would wrap to 34 in 32 bits
// and seem to fit. AsciiTwoCorners has facets of two and four corners, six in total, so checking
// only that the total divides by three would miss it.
const BadCase kBadCases[] = {
    {"Empty", ""},
    {"ShortNoSolid", "hello"},
    {"BinaryCountBeyondTheFile", WithCount(Binary(kSquare), 4)},
    {"BinaryHugeCount", WithCount(Binary(kSquare), 0xFFFFFFFF)},
    {"BinaryWithoutSolidTruncated", WithCount(Truncated(Binary(kSquare), 1), 3).replace(0, 5, "xxxxx")},
    {"AsciiTwoCorners", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\n"
                        "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n"
                        "endloop\nendfacet\nendsolid x\n"},
    {"AsciiVertexWithoutFacet", "solid x\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendsolid x\n"},
    {"AsciiBadNumber", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 zero 0\nvertex 0 1 0\n"
                       "endloop\nendfacet\nendsolid x\n"},
    {"AsciiUnknownKeyword", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                            "endloop\nendfacet\ncorner 1 2 3\nendsolid x\n"},
    {"AsciiExtraToken", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0 7\nvertex 1 0 0\nvertex 0 1 0\n"
                        "endloop\nendfacet\nendsolid x\n"},
};

class StlBadFiles : public StlImporterTest, public testing::WithParamInterface<BadCase> {};

// A failed import has to leave an error text and a mesh without vertices.
TEST_P(StlBadFiles, FailCleanly) {
    Mesh mesh;
    EXPECT_FALSE(Import(Write("bad.stl", GetParam().bytes), mesh));
    EXPECT_FALSE(importer.LastError().empty());
    EXPECT_EQ(mesh.getNumVerts(), 0);
}

INSTANTIATE_TEST_SUITE_P(All, StlBadFiles, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StlImporterTest, EveryTruncationOfABinaryFileFailsCleanly) {
    std::string bytes = Binary(kSquare);
    bytes.replace(0, 5, "model");  // so that no cut reads as ascii
    // Runs from the empty file to one byte short of the whole, so the complete file, which would
    // import, is left out.
    for (size_t length = 0; length < bytes.size(); ++length) {
        Mesh mesh;
        EXPECT_FALSE(Import(Write("cut.stl", bytes.substr(0, length)), mesh)) << length;
    }
}

TEST_F(StlImporterTest, EveryTruncationOfAnAsciiFileImportsWholeFacetsOrFails) {
    const std::string text = Ascii(kSquare);
    for (size_t length = 0; length < text.size(); ++length) {
        Mesh mesh;
        // Some cuts still import. Without welding each imported facet brings three vertices, so a
        // half-read facet would break this ratio.
        if (Import(Write("cut.stl", text.substr(0, length)), mesh)) {
            EXPECT_EQ(mesh.getNumVerts(), 3 * mesh.getNumFaces()) << length;
        }
    }
}

// A row of unit squares, two facets each; i / 2 is the square's column. An even number of facets n
// welds to n + 2 points, two for each of the n / 2 + 1 columns; an odd n would give n + 3.
std::vector<Facet> Strip(int facets) {
    std::vector<Facet> strip;
    for (int i = 0; i < facets; ++i) {
        const float x = static_cast<float>(i / 2);
        if (i % 2 == 0) strip.push_back({{0, 0, 1}, {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}}});
        else strip.push_back({{0, 0, 1}, {{x, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}}});
    }
    return strip;
}

TEST_F(StlImporterTest, LargeFilesAreReadAcrossChunksAndWelded) {
    const int facets = 40000;  // several parallel blocks and line chunks
    const std::vector<Facet> strip = Strip(facets);
    for (const std::string& bytes : {Binary(strip), Ascii(strip)}) {
        const fs::path path = Write("strip.stl", bytes);
        Mesh soup;
        ASSERT_TRUE(Import(path, soup)) << importer.LastError();
        ASSERT_EQ(soup.getNumFaces(), facets);
        // Samples every 997th facet. In the soup, facet f owns vertices 3 * f to 3 * f + 2, so a
        // block stored out of place shows up here.
        for (int f = 0; f < facets; f += 997)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(soup.verts[3 * f + c], strip[f].v[c]) << f;
        Mesh welded;
        ASSERT_TRUE(Import(path, welded, L"weld=on"));
        EXPECT_EQ(welded.getNumVerts(), facets + 2);
        // Looked up through the face, so the check does not depend on how welding numbered the
        // vertices.
        EXPECT_EQ(welded.verts[welded.faces[facets - 1].v[2]], strip[facets - 1].v[2]);
    }
}

}  // namespace
