// The OBJ features, one case each, read with up=z so that coordinates stay as written.
#include <gtest/gtest.h>

#include "host/Services.h"

#include <functional>

#include "tests/importers/obj/ObjTestSupport.h"

namespace {

// The sizes a case expects, in the order the table writes them: {3, 1, 3, -1, -1} is three
// vertices, one triangle, three texture vertices, no normals and no colours. An absent channel is
// -1 rather than 0, so a channel that exists but is empty does not pass as missing.
struct Counts {
    int verts, faces, tverts, normals, colors;  // -1: the channel is absent
};

// Map channel 1 holds the texture vertices and channel 0 the vertex colours; both are asked
// through mapSupport before their size is read. Absent normals show as a null spec instead.
Counts CountsOf(const Mesh& mesh) {
    const MeshNormalSpec* normalSpec = mesh.GetSpecifiedNormals();
    return {mesh.getNumVerts(), mesh.getNumFaces(), mesh.mapSupport(1) ? mesh.getNumMapVerts(1) : -1,
            normalSpec ? normalSpec->GetNumNormals() : -1, mesh.mapSupport(0) ? mesh.getNumMapVerts(0) : -1};
}

// One row of the table. The counts are compared for every row; check looks at single values and
// may be nullptr where the counts say enough.
struct FeatureCase {
    const char* name;
    std::string text;
    Counts counts;
    std::function<void(const Mesh&)> check;
};

// The expected indices count from 0, while the OBJ text counts from 1: "f 1 2 3" is checked as 0,
// 1, 2.
void ExpectFace(const Mesh& mesh, int face, DWORD a, DWORD b, DWORD c) {
    EXPECT_EQ(mesh.faces[face].v[0], a);
    EXPECT_EQ(mesh.faces[face].v[1], b);
    EXPECT_EQ(mesh.faces[face].v[2], c);
}

// Ends in a line end so that a case can append statements to it. A vertex added after it is number
// 4 in the file and index 3 in the mesh.
const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

std::vector<FeatureCase> FeatureCases() {
    return {
        {"positions", "v 1 2 3\nv 4 5 6\nv 7 8 9.5\nf 1 2 3\n", {3, 1, -1, -1, -1},
         [](const Mesh& m) {
             EXPECT_EQ(m.verts[2], Point3(7, 8, 9.5f));
             ExpectFace(m, 0, 0, 1, 2);
             // No edge of a lone triangle is a diagonal, so all three are visible.
             EXPECT_EQ(m.faces[0].flags & EDGE_ALL, EDGE_ALL);
         }},
        {"texture vertices", kTriangle + "vt 0 0\nvt 1 0\nvt 0.5 1 0.25\nf 1/3 2/2 3/1\n", {3, 1, 3, -1, -1},
         [](const Mesh& m) {
             EXPECT_EQ(m.mapVerts(1)[2], UVVert(0.5f, 1, 0.25f));
             // The corner "1/3" pairs vertex 1 with texture vertex 3, which is index 2. The
             // texture indices run against the vertex indices here, so mixing up the two would
             // show.
             EXPECT_EQ(m.mapFaces(1)[0].t[0], 2u);
             EXPECT_EQ(m.mapFaces(1)[0].t[2], 0u);
         }},
        {"normals", kTriangle + "vn 0 0 1\nvn 0 1 0\nf 1//2 2//1 3//2\n", {3, 1, -1, 2, -1},
         [](const Mesh& m) {
             const MeshNormalSpec& normalSpec = *m.GetSpecifiedNormals();
             EXPECT_EQ(normalSpec.normals[1], Point3(0, 1, 0));
             EXPECT_EQ(normalSpec.faces[0].n[0], 1);
             EXPECT_EQ(normalSpec.faces[0].n[1], 0);
             EXPECT_EQ(normalSpec.faces[0].flags, MeshNormalFace::kSpecified);
         }},
        {"all three per corner", kTriangle + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n", {3, 1, 1, 1, -1}, nullptr},
        {"vertex colours, white where missing", "v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0 0 0.5 1\nf 1 2 3\n",
         {3, 1, -1, -1, 3},
         [](const Mesh& m) {
             EXPECT_EQ(m.mapVerts(0)[0], VertColor(1, 0, 0));
             // The second vertex line carries no colour. The channel still needs an entry for it,
             // because colour faces use the vertex indices.
             EXPECT_EQ(m.mapVerts(0)[1], VertColor(1, 1, 1));
             EXPECT_EQ(m.mapVerts(0)[2], VertColor(0, 0.5f, 1));
             EXPECT_EQ(m.mapFaces(0)[0].t[2], 2u);
             EXPECT_EQ(m.verts[2], Point3(0, 1, 0));
         }},
        {"a w coordinate is not a colour", "v 0 0 0 1\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {3, 1, -1, -1, -1}, nullptr},
        {"pentagon as a fan", "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nf 1 2 3 4 5\n", {5, 3, -1, -1, -1},
         [](const Mesh& m) {
             // All triangles of the fan start at the polygon's first corner: corners 0 to 4 give
             // (0,1,2), (0,2,3) and (0,3,4).
             ExpectFace(m, 0, 0, 1, 2);
             ExpectFace(m, 1, 0, 2, 3);
             ExpectFace(m, 2, 0, 3, 4);
             // Only edges of the polygon itself are visible. In (0,1,2) the edge from 2 back to 0
             // is a diagonal, so EDGE_C is off; the middle triangle keeps only 2-3, and the last
             // keeps 3-4 and 4-0.
             EXPECT_EQ(m.faces[0].flags & EDGE_ALL, EDGE_A | EDGE_B);
             EXPECT_EQ(m.faces[1].flags & EDGE_ALL, EDGE_B);
             EXPECT_EQ(m.faces[2].flags & EDGE_ALL, EDGE_B | EDGE_C);
         }},
        {"relative indices", kTriangle + "vt 0 0\nvt 1 1\nf -3/-1 -2/-2 -1/-1\nv 5 5 5\nf -4 -1 -2\n", {4, 2, 3, -1, -1},
         [](const Mesh& m) {
             // A negative index counts back from the elements read so far, not from the end of the
             // file. With three vertices read, -3 is index 0; resolved against all four it would
             // be 1.
             ExpectFace(m, 0, 0, 1, 2);
             EXPECT_EQ(m.mapFaces(1)[0].t[0], 1u);
             EXPECT_EQ(m.mapFaces(1)[0].t[1], 0u);
             // By now a fourth vertex has been read, so -4, -1, -2 are 0, 3, 2. This face names no
             // texture vertex, which is why the case expects three of them for two vt lines: the
             // third is the default.
             ExpectFace(m, 1, 0, 3, 2);
         }},
        {"smoothing groups", kTriangle + "f 1 2 3\ns 1\nf 1 2 3\ns 3\nf 1 2 3\ns off\nf 1 2 3\ns 32\nf 1 2 3\ns 0\nf 1 2 3\n",
         {3, 6, -1, -1, -1},
         [](const Mesh& m) {
             // Group n sets bit n - 1: "s 3" gives 4 and "s 32" the top bit. "off", 0 and having
             // no s statement yet all give 0.
             const DWORD expected[] = {0, 1, 4, 0, 0x80000000u, 0};
             for (int i = 0; i < 6; ++i) EXPECT_EQ(m.faces[i].smGroup, expected[i]) << "face " << i;
         }},
        {"objects and groups merged", "o first\n" + kTriangle + "f 1 2 3\ng second\nv 2 2 2\nf 2 3 4\no third\ng\nf 4 1 2\n",
         {4, 3, -1, -1, -1}, [](const Mesh& m) { ExpectFace(m, 2, 3, 0, 1); }},
        {"CRLF and no last line end", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3", {3, 1, -1, -1, -1},
         [](const Mesh& m) { ExpectFace(m, 0, 0, 1, 2); }},
        {"line continuation", "v 0 0 \\\n 7\nv 1 0 0\nv 0 1 0\nf 1 \\\r\n 2 \\\n 3\n", {3, 1, -1, -1, -1},
         [](const Mesh& m) {
             // A backslash at the line end joins the next line, so the 7 is the z of the first
             // vertex. The face line does the same with a CRLF after the backslash.
             EXPECT_EQ(m.verts[0], Point3(0, 0, 7));
             ExpectFace(m, 0, 0, 1, 2);
         }},
        {"comments, blanks and statements not read", "# header\n\n  \t\nvp 0.5\nl 1 2\ncstype bezier\n" + kTriangle +
                                                          "f 1 2 3 # the only face\n",
         {3, 1, -1, -1, -1}, nullptr},
        {"corners without texture vertex or normal use a default one",
         kTriangle + "vt 0.5 0.5\nvn 1 0 0\nf 1/1/1 2/1/1 3/1/1\nf 1 2//1 3/1\n", {3, 2, 2, 2, -1},
         [](const Mesh& m) {
             // The default is appended after the one texture vertex of the file, at index 1.
             // Corners "1" and "2//1" get it, while "3/1" keeps index 0.
             EXPECT_EQ(m.mapFaces(1)[1].t[0], 1u);
             EXPECT_EQ(m.mapFaces(1)[1].t[1], 1u);
             EXPECT_EQ(m.mapFaces(1)[1].t[2], 0u);
             EXPECT_EQ(m.mapVerts(1)[1], UVVert(0, 0, 0));
             const MeshNormalSpec& normalSpec = *m.GetSpecifiedNormals();
             EXPECT_EQ(normalSpec.faces[0].flags, MeshNormalFace::kSpecified);
             // One corner without a normal leaves the whole face unmarked, although the corner
             // that names one still stores its index, 0.
             EXPECT_EQ(normalSpec.faces[1].flags, 0u);
             EXPECT_EQ(normalSpec.faces[1].n[0], 1);
             EXPECT_EQ(normalSpec.faces[1].n[1], 0);
         }},
        {"a point cloud has no faces", kTriangle, {3, 0, -1, -1, -1}, nullptr},
    };
}

// gtest finds this by the argument's type, so it has to stay in the same namespace as FeatureCase.
// It makes a failure show the case's name.
void PrintTo(const FeatureCase& c, std::ostream* out) { *out << c.name; }

class ObjFeature : public testing::TestWithParam<FeatureCase> {};

TEST_P(ObjFeature, ImportsAsExpected) {
    const FeatureCase& c = GetParam();
    const ObjImportResult result = ImportObjText(c.text);
    ASSERT_TRUE(result.ok) << result.error;
    const Counts counts = CountsOf(result.mesh);
    EXPECT_EQ(counts.verts, c.counts.verts);
    EXPECT_EQ(counts.faces, c.counts.faces);
    EXPECT_EQ(counts.tverts, c.counts.tverts);
    EXPECT_EQ(counts.normals, c.counts.normals);
    EXPECT_EQ(counts.colors, c.counts.colors);
    // A channel's faces run parallel to the mesh faces, so the numbers must agree. The test for -1
    // comes first because an absent normal spec is a null pointer.
    if (counts.tverts >= 0) {
        EXPECT_EQ(result.mesh.getNumMapFaces(1), counts.faces);
    }
    if (counts.normals >= 0) {
        EXPECT_EQ(result.mesh.GetSpecifiedNormals()->GetNumFaces(), counts.faces);
    }
    if (counts.colors >= 0) {
        EXPECT_EQ(result.mesh.getNumMapFaces(0), counts.faces);
    }
    // Rows that pass nullptr have an empty function here, and calling that would throw.
    if (c.check) c.check(result.mesh);
}

// gtest takes only letters, digits and underscores in a test name, so the rest becomes '_': "line
// continuation" turns into "line_continuation". Names that differ only in punctuation would
// collide, and gtest wants them unique. The cast keeps negative char values away from isalnum.
std::string CaseName(const testing::TestParamInfo<FeatureCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Features, ObjFeature, testing::ValuesIn(FeatureCases()), CaseName);

TEST(ObjImporter, YUpFileIsTurnedAQuarterTurnAndScaled) {
    // No up option is given, so the default Y up applies. Vertex 2 is (1, 0, 1) in the file: the
    // turn makes it (1, -1, 0) and the scale (2, -2, 0).
    const ObjImportResult result = ImportObjFile(KORVANE_FIXTURES L"/obj/quad.obj", L"scale=2");
    ASSERT_TRUE(result.ok) << result.error;
    // File +Y becomes host +Z, file +Z becomes host -Y.
    EXPECT_EQ(result.mesh.verts[2], Point3(2, -2, 0));
    // Normals are turned like the positions but not scaled, so the length stays 1.
    EXPECT_EQ(result.mesh.GetSpecifiedNormals()->normals[0], Point3(0, 0, 1));
    EXPECT_EQ(result.axis.quarterTurns, 1);
    EXPECT_EQ(result.axis.unitScale, 2.0f);
}

TEST(ObjImporter, ZUpFileIsNotTurned) {
    const ObjImportResult result = ImportObjFile(KORVANE_FIXTURES L"/obj/quad.obj", L"up=z");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.mesh.verts[2], Point3(1, 0, 1));
    EXPECT_EQ(result.axis.quarterTurns, 0);
    EXPECT_EQ(result.axis.unitScale, 1.0f);
}

TEST(ObjImporter, NormalsAndUvsCanBeSwitchedOff) {
    const ObjImportResult result = ImportObjFile(KORVANE_FIXTURES L"/obj/quad.obj", L"normals=off;uvs=off");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.mesh.getNumFaces(), 2);
    EXPECT_FALSE(result.mesh.mapSupport(1));
    EXPECT_EQ(result.mesh.GetSpecifiedNormals(), nullptr);
}

TEST(ObjImporter, ConfigureNormalisesTheOptionText) {
    importers::ObjImporter importer;
    // Keys are put in lower case, blanks dropped, 2.50 shortened and 0 written as off. The later
    // up=y wins over UP=Z and, being the default, is left out. The unknown weld=on is kept.
    std::wstring options = L" Scale = 2.50 ; UP=Z;normals=0;weld=on;up=y ";
    importer.Configure(options, 1, nullptr);
    EXPECT_EQ(options, L"scale=2.5;normals=off;weld=on");
    std::wstring untouched = L"up=z";
    importer.Configure(untouched, 2, nullptr);
    EXPECT_EQ(untouched, L"up=z");
}

// The host's editor, where it has one: what the user confirms is normalised; Apply reaches the object.
TEST(ObjImporter, ConfigureModeTwoOpensTheHostsEditor) {
    // Stands in for the host's dialog: it records what it was shown, sends one change as Apply
    // would, and then writes a new text whether or not it confirms.
    struct Editor : IOptionsEditorService {
        bool EditOptions(const std::wstring& title, std::wstring& text,
                         const std::function<void(const std::wstring&)>& onChange) override {
            shownTitle = title;
            shownText = text;
            onChange(L"UP = z");
            text = L"scale=2.0;up=z";
            return confirm;
        }
        std::wstring shownTitle, shownText;
        bool confirm = true;
    };
    struct Callback : ImportConfigCallback {
        void OnConfigChanged(const std::wstring& options) override { changes.push_back(options); }
        std::vector<std::wstring> changes;
    };
    // The services own the editor from the next line on. The raw pointer serves to read and steer
    // it, and must not be used once the editor is replaced at the end of the test.
    auto* editor = new Editor();
    GetHostServices().SetOptionsEditor(std::unique_ptr<IOptionsEditorService>(editor));
    importers::ObjImporter importer;
    Callback callback;
    std::wstring options = L"scale=1.5";
    importer.Configure(options, 2, &callback);
    EXPECT_EQ(editor->shownTitle, L"Wavefront OBJ Options");
    EXPECT_EQ(editor->shownText, L"scale=1.5");
    EXPECT_EQ(callback.changes, std::vector<std::wstring>{L"up=z"});
    // The keys come out in a fixed order, up before scale, whatever order the editor wrote them
    // in.
    EXPECT_EQ(options, L"up=z;scale=2");
    // The editor still writes "scale=2.0;up=z" on this run, so a cancelled text that got through
    // would differ from the expected one. It also still calls onChange, this time with no callback
    // behind it.
    editor->confirm = false;
    importer.Configure(options, 2, nullptr);  // cancelled: the text stays
    EXPECT_EQ(options, L"up=z;scale=2");
    // The services are shared by the whole process; an editor left in place would also answer mode
    // 2 in other tests.
    GetHostServices().SetOptionsEditor(nullptr);
}

TEST(ObjImporter, OffersTheObjExtension) {
    importers::ObjImporter importer;
    ASSERT_EQ(importer.ExtCount(), 1);
    EXPECT_STREQ(importer.Ext(0), L"obj");
    EXPECT_STREQ(importer.ShortDesc(), L"Wavefront OBJ");
}

// Many chunks: the counts, relative indices, usemtl and s carried across chunk boundaries.
TEST(ObjImporter, LargeFileReadInParallelMatchesItsLines) {
    ObjTempFolder folder;
    // The order in the library sets the material IDs checked below: a is 0, b is 1.
    folder.Write("two.mtl", "newmtl a\nnewmtl b\n");
    std::string text = "mtllib two.mtl\n";
    constexpr int kQuads = 60000;
    for (int i = 0; i < kQuads; ++i) {
        text += "v " + std::to_string(i) + " 0 0\nv " + std::to_string(i) + " 1 0\nv " + std::to_string(i) +
                " 1 1\nv " + std::to_string(i) + " 0 1\nvt 0 0\n";
        if (i % 7 == 0) text += i % 2 ? "usemtl a\n" : "usemtl b\n";
        if (i % 5 == 0) text += "s " + std::to_string(i % 32 + 1) + "\n";
        // With relative indices alone, each face depends on how many elements all the chunks
        // before it hold. One wrong count would shift every later face.
        text += "f -4/-1 -3/-1 -2/-1 -1/-1\n";
    }
    const ObjImportResult result = ImportObjFile(folder.Write("big.obj", text));
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.mesh.getNumFaces(), 2 * kQuads);
    ASSERT_EQ(result.mesh.getNumVerts(), 4 * kQuads);
    for (int i = 0; i < kQuads; ++i) {
        // The quads that last wrote a usemtl and an s line. For quad 23 these are 21 and 20: 21 is
        // odd, so material a with ID 0, and "s 21" sets bit 20.
        const int lastMtl = i / 7 * 7, lastS = i / 5 * 5;
        const MtlID id = lastMtl % 2 ? 0 : 1;
        const DWORD group = DWORD(1) << (lastS % 32);
        for (int f = 2 * i; f < 2 * i + 2; ++f) {
            // ASSERT stops at the first wrong quad instead of printing a message for each of the
            // thousands after it.
            ASSERT_EQ(result.mesh.faces[f].getMatID(), id) << "quad " << i;
            ASSERT_EQ(result.mesh.faces[f].smGroup, group) << "quad " << i;
            ASSERT_EQ(result.mesh.mapFaces(1)[f].t[0], DWORD(i)) << "quad " << i;
        }
        ASSERT_EQ(result.mesh.faces[2 * i].v[0], DWORD(4 * i));
        ASSERT_EQ(result.mesh.faces[2 * i + 1].v[2], DWORD(4 * i + 3));
    }
}

}  // namespace

// Frames of an earlier bake were written Z up and say only "written by korvane": read with the
// default Y up they lie on their back, and the warning names the option that reads them upright.
TEST(ObjWriterAxis, AnEarlierBakeSaysItWasZUp) {
    const std::string body = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const ObjImportResult old = ImportObjText("# written by korvane\n" + body, L"");
    ASSERT_TRUE(old.ok) << old.error;
    EXPECT_EQ(old.warnings,
              "written by an earlier korvane bake, which writes Z up: read as Y up (the option up=z reads it upright)");
    // The axis used now agrees with the writer's, so there is nothing to warn about.
    EXPECT_EQ(ImportObjText("# written by korvane\n" + body, L"up=z").warnings, "");
    EXPECT_EQ(ImportObjText("# written by korvane, Y up\n" + body, L"").warnings, "");
    EXPECT_EQ(ImportObjText("# Blender 3.6.0\n" + body, L"").warnings, "");
}
