// Files shaped like what real exporters write, imported through the plug-ins: each gives the
// counts and channels its writer put in, and every member of a family gives its family's mesh
// whatever the style (CRLF, byte-order mark, comments, negative indices, PLY type names, property
// orders and byte orders, ascii or binary STL).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/importers/conformance/PluginImporters.h"
#include "tests/support/ExporterFixtures.h"
#include "tests/support/ImporterTestSupport.h"

namespace fs = std::filesystem;

// Beside the type, where gtest looks for it.
void PrintTo(const ExporterFixture& f, std::ostream* out) {
    *out << f.file.name;
}

namespace {

// The text after the last dot picks the plug-in: "a.b.obj" gives "obj". A name without a dot comes
// back whole, because npos + 1 wraps to 0.
std::string Extension(const std::string& name) {
    return name.substr(name.rfind('.') + 1);
}

// gtest accepts only letters, digits and underscores in a parameter name and refuses duplicates.
// Each other character becomes an underscore, so "a-b.obj" and "a_b.obj" would both become
// "a_b_obj" and clash; fixture file names must differ in more than punctuation.
std::string TestName(const std::string& fileName) {
    std::string name = fileName;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The corner normals of a mesh, resolved through its normal faces.
std::vector<Point3> CornerNormals(const Mesh& mesh) {
    // Corner k of face f lands at index 3 * f + k, so two meshes can be compared corner by corner
    // however each numbers its normals. The list stays empty when the mesh has no specified
    // normals.
    std::vector<Point3> corners;
    const MeshNormalSpec* normalSpec = mesh.GetSpecifiedNormals();
    if (!normalSpec) return corners;
    for (int f = 0; f < normalSpec->GetNumFaces(); ++f)
        for (int k = 0; k < 3; ++k) corners.push_back(normalSpec->normals[normalSpec->GetFaceArray()[f].n[k]]);
    return corners;
}

class ExporterFiles : public ScratchFolderTest,
                      public testing::WithParamInterface<ExporterFixture> {};

TEST_P(ExporterFiles, ImportWhatTheirWriterPutIn) {
    const ExporterFixture& f = GetParam();
    const std::string plugin = PluginFileFor(Extension(f.file.name));
    if (!PluginBuilt(plugin)) GTEST_SKIP() << "plug-in not built: " << plugin;
    WriteExporterFiles({f}, folder);
    const PluginImport result = ImportWith(plugin, folder / f.file.name);
    // A failed import ends the test here with the importer's own reason, before its mesh is
    // compared with the fixture's counts.
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.warnings, "");
    const Mesh& mesh = result.mesh;
    EXPECT_EQ(mesh.getNumVerts(), f.vertices);
    EXPECT_EQ(mesh.getNumFaces(), f.faces);
    // Checked in both directions: normals that appear where the fixture declares none fail just as
    // missing ones do. The map and colour channels below follow the same rule.
    EXPECT_EQ(mesh.GetSpecifiedNormals() != nullptr, f.normals);
    EXPECT_EQ(mesh.mapSupport(1), f.uvs);
    EXPECT_EQ(mesh.mapSupport(VERTEX_COLOR_CHANNEL), f.colors);
    EXPECT_EQ(static_cast<int>(result.materials.materials.size()), f.materials);
    // The counts above would still match if a coordinate had been parsed to NaN or infinity, so
    // each vertex is looked at too.
    for (const Point3& p : mesh.verts)
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

INSTANTIATE_TEST_SUITE_P(Exporters, ExporterFiles, testing::ValuesIn(ExporterFixtures()),
                         [](const testing::TestParamInfo<ExporterFixture>& info) {
                             return TestName(info.param.file.name);
                         });

class ExporterFamilies : public ScratchFolderTest {};

TEST_F(ExporterFamilies, EveryStyleGivesTheFamilysMesh) {
    const std::vector<ExporterFixture> fixtures = ExporterFixtures();
    WriteExporterFiles(fixtures, folder);
    // Holds, per family, the first result that could be imported; it is the reference for the
    // later members, so the order of the fixtures decides which style that is.
    std::map<std::string, PluginImport> first;
    for (const ExporterFixture& f : fixtures) {
        const std::string plugin = PluginFileFor(Extension(f.file.name));
        // Only this file is passed over, not the whole test, so families whose plug-in is built
        // are still compared.
        if (!PluginBuilt(plugin)) continue;
        SCOPED_TRACE(f.file.name);
        PluginImport result = ImportWith(plugin, folder / f.file.name);
        ASSERT_TRUE(result.ok) << result.error;
        const auto it = first.find(f.family);
        if (it == first.end()) {
            // The whole import moves into the map, which leaves result empty-handed; hence the
            // continue, as there is nothing to compare it with yet.
            first.emplace(f.family, std::move(result));
            continue;
        }
        const Mesh& a = it->second.mesh;
        const Mesh& b = result.mesh;
        // Both counts have to agree before the loops below, which index b with the limits of a.
        ASSERT_EQ(a.getNumVerts(), b.getNumVerts());
        ASSERT_EQ(a.getNumFaces(), b.getNumFaces());
        for (int v = 0; v < a.getNumVerts(); ++v) {
            // Vertices are paired by index, so a style that yields the same points in another
            // order fails. The tolerance is absolute.
            EXPECT_NEAR(a.verts[v].x, b.verts[v].x, 1e-6f) << v;
            EXPECT_NEAR(a.verts[v].y, b.verts[v].y, 1e-6f) << v;
            EXPECT_NEAR(a.verts[v].z, b.verts[v].z, 1e-6f) << v;
        }
        // Corner order counts as well: 1 2 0 against 0 1 2 fails although it is the same triangle.
        for (int t = 0; t < a.getNumFaces(); ++t)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(a.faces[t].v[k], b.faces[t].v[k]) << t;
        // Where both carry normals they agree at every corner.
        const std::vector<Point3> na = CornerNormals(a), nb = CornerNormals(b);
        // A style without normals is not an error here, so the comparison needs both lists filled.
        // It goes through corners because two files may share or repeat normals differently and
        // still mean the same shading.
        if (!na.empty() && !nb.empty()) {
            ASSERT_EQ(na.size(), nb.size());
            for (size_t c = 0; c < na.size(); ++c)
                EXPECT_NEAR((na[c] - nb[c]).Length(), 0.0f, 1e-4f) << c;
        }
    }
}

// The sequence a suite exports: every frame has the same vertices and faces, its own MTL file
// and its own number of distinct normals.
TEST_F(ExporterFamilies, ObjSequenceFramesDifferOnlyInNormalsAndPositions) {
    const std::string plugin = PluginFileFor("obj");
    if (!PluginBuilt(plugin)) GTEST_SKIP() << "plug-in not built: " << plugin;
    const std::vector<ExporterFixture> frames = ExporterObjSequence(4);
    WriteExporterFiles(frames, folder);
    std::vector<int> normalCounts;
    for (const ExporterFixture& f : frames) {
        const PluginImport result = ImportWith(plugin, folder / f.file.name);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.mesh.getNumVerts(), f.vertices);
        EXPECT_EQ(result.mesh.getNumFaces(), f.faces);
        // Fatal on a mismatch, since element 0 is read next. Only file names are compared after
        // that, so the folder the importer reports does not matter.
        ASSERT_EQ(result.materials.materialFiles.size(), 1u);
        EXPECT_EQ(fs::path(result.materials.materialFiles[0]).filename(),
                  fs::path(f.companions[0].name).filename());
        ASSERT_NE(result.mesh.GetSpecifiedNormals(), nullptr);
        normalCounts.push_back(result.mesh.GetSpecifiedNormals()->GetNumNormals());
    }
    // std::unique drops only neighbouring repeats, hence the sort. Counts 12, 10, 12 become 10,
    // 12, 12; unique then returns an iterator before the end and the test fails.
    std::sort(normalCounts.begin(), normalCounts.end());
    EXPECT_EQ(std::unique(normalCounts.begin(), normalCounts.end()), normalCounts.end())
        << "normal counts repeat";
}

// The copies in tests/fixtures/exporters/ are what the generator writes.
TEST(ExporterFixtureFiles, CheckedInCopiesMatchTheGenerator) {
    std::vector<ExporterFixture> all = ExporterFixtures();
    for (const std::vector<ExporterFixture>& sequence :
         {ExporterObjSequence(3), ExporterFoldingStrip(3), ExporterRemeshPair(), ExporterNotchedPlate(3)})
        all.insert(all.end(), sequence.begin(), sequence.end());
    const fs::path root = fs::path(KORVANE_FIXTURES) / "exporters";
    for (const ExporterFixture& f : all) {
        // A copy, because the main file is appended to the companions and the fixture itself is
        // const.
        std::vector<ExporterFile> files = f.companions;
        files.push_back(f.file);
        for (const ExporterFile& file : files) {
            // Binary mode keeps line endings untranslated, which matters because the comparison is
            // byte for byte and some fixtures differ just in CRLF.
            std::ifstream in(root / file.name, std::ios::binary);
            ASSERT_TRUE(in) << "missing " << (root / file.name)
                            << ": write it with WriteExporterFiles";
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file.bytes) << file.name;
        }
    }
}

}  // namespace
