// The MTL mapping: one material per row of mapping.mtl, and how the set is filled and re-read.
#include <gtest/gtest.h>

#include "importers/obj/MtlReader.h"
#include "tests/importers/obj/ObjTestSupport.h"

namespace {

// The unprefixed literal of the macro joins the wide one into a single wide literal. The closing
// slash lets file names be appended directly.
const std::wstring kFolder = KORVANE_FIXTURES L"/obj/";

// Compares names exactly and returns the first match, or null when there is none. The pointer goes
// into the set's own vector, so it holds only while the set lives and its vector is not changed.
const MaterialRecord* Find(const MaterialSet& set, const std::wstring& name) {
    for (const MaterialRecord& record : set.materials)
        if (record.name == name) return &record;
    return nullptr;
}

TEST(ObjMaterials, MtlStatementsBecomeRecordFields) {
    const ObjImportResult result = ImportObjFile(kFolder + L"mapping.obj");
    ASSERT_TRUE(result.ok) << result.error;
    const MaterialSet& set = result.materials;
    ASSERT_EQ(set.materialFiles, std::vector<std::wstring>{kFolder + L"mapping.mtl"});
    EXPECT_TRUE(set.monitorable);
    ASSERT_EQ(set.materials.size(), 7u);

    // A default-constructed record is the yardstick: once the name is cleared, the material called
    // plain must equal it as a whole, which covers its fields without listing them.
    const MaterialRecord defaults;
    MaterialRecord plain = *Find(set, L"plain");
    plain.name.clear();
    EXPECT_EQ(plain, defaults);

    const MaterialRecord& colours = *Find(set, L"colours");
    EXPECT_EQ(colours.colorA, Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(colours.colorB, Color(0.4f, 0.5f, 0.6f));
    EXPECT_EQ(colours.valueC, 1.45f);
    EXPECT_FLOAT_EQ(colours.valueA, 0.5f);  // Ns 250: 1 - sqrt(0.25)
    EXPECT_EQ(colours.valueB, 0.0f);

    const MaterialRecord& glowing = *Find(set, L"glowing");
    EXPECT_EQ(glowing.colorC, Color(1, 0.5f, 0));
    EXPECT_EQ(glowing.valueB, 1.0f);
    EXPECT_FLOAT_EQ(glowing.valueA, 0.3f);  // Pr wins over Ns

    EXPECT_EQ(Find(set, L"grey")->colorA, Color(0.25f, 0.25f, 0.25f));

    const MaterialRecord& textured = *Find(set, L"textured");
    // One expected texture, where kind is the key in the record's texture map.
    struct Row {
        int kind;
        std::wstring file;
        float amount, uOffset, vOffset, uTiling, vTiling;
    };
    // Relative names are resolved against the folder of the MTL file, and a name may contain a
    // space, as in alpha map.png. Rows with amount 1, offsets 0 and tilings 1 show the values of a
    // map without such settings.
    const Row rows[] = {
        {1, kFolder + L"textures/diffuse.png", 1, 0.5f, 0.25f, 2, 3},
        {3, kFolder + L"rough_pr.png", 1, 0, 0, 4, 4},
        {5, kFolder + L"glow.png", 1, 0, 0, 1, 1},
        {6, kFolder + L"shine.png", 1, 0, 0, 1, 1},
        {8, kFolder + L"bump.png", 0.75f, 0, 0, 1, 1},
        {9, kFolder + L"metal.png", 1, 0, 0, 1, 1},
        {11, kFolder + L"alpha map.png", 1, 0, 0, 1, 1},
    };
    // Equal sizes here, together with every row's key being found below, prove that the record
    // holds no further texture.
    ASSERT_EQ(textured.textures.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Asserted first because at() throws on a missing key.
        ASSERT_EQ(textured.textures.count(row.kind), 1u);
        const TextureRecord& t = textured.textures.at(row.kind);
        EXPECT_EQ(t.file, row.file);
        EXPECT_EQ(t.amount, row.amount);
        EXPECT_EQ(t.uOffset, row.uOffset);
        EXPECT_EQ(t.vOffset, row.vOffset);
        EXPECT_EQ(t.uTiling, row.uTiling);
        EXPECT_EQ(t.vTiling, row.vTiling);
        EXPECT_FALSE(t.uvFlag);
    }
    // A normal map lands under key 8, the same key that holds bump.png in the textured material.
    const TextureRecord& normalMap = Find(set, L"normalmapped")->textures.at(8);
    EXPECT_EQ(normalMap.file, kFolder + L"normal.png");
    EXPECT_EQ(normalMap.amount, 2.0f);
    // An absolute name is kept as it is, without the folder in front.
    EXPECT_EQ(Find(set, L"absolute")->textures.at(1).file, L"/textures/absolute.png");
}

TEST(ObjMaterials, UsemtlGivesTheMaterialIndexAndUnknownNamesZero) {
    const ObjImportResult result = ImportObjFile(kFolder + L"mapping.obj");
    ASSERT_TRUE(result.ok) << result.error;
    // Each id is a position in the set's material list. The list has seven entries, so 6 is the
    // last one, and 0 stands both for the first entry and for a name that was not found.
    const MtlID expected[] = {1, 4, 0, 6};
    ASSERT_EQ(result.mesh.getNumFaces(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(result.mesh.faces[i].getMatID(), expected[i]) << i;
}

TEST(ObjMaterials, RoughnessFromNs) {
    // The result is 1 - sqrt(Ns / 1000), with Ns held between 0 and 1000: 10 gives 1 - 0.1 = 0.9
    // and 250 gives 1 - 0.5 = 0.5. 5000 counts as 1000 and gives 0, while -3 counts as 0 and gives
    // 1.
    const std::pair<float, float> rows[] = {{0, 1}, {10, 0.9f}, {250, 0.5f}, {1000, 0}, {5000, 0}, {-3, 1}};
    for (const auto& [ns, roughness] : rows) EXPECT_NEAR(importers::RoughnessFromNs(ns), roughness, 1e-6) << ns;
}

// A library that cannot be read costs only a warning: the geometry still imports, and usemtl red
// finds no entry and falls back to id 0.
TEST(ObjMaterials, MissingMtlLeavesTheMeshWithoutMaterials) {
    const ObjImportResult result =
        ImportObjText("mtllib missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.materials.materials.empty());
    EXPECT_TRUE(result.materials.materialFiles.empty());
    EXPECT_FALSE(result.materials.monitorable);
    EXPECT_EQ(result.mesh.faces[0].getMatID(), 0);
    // The warning names the library as the mtllib line spells it, not by its full path.
    EXPECT_EQ(result.warnings, "cannot read material file missing.mtl: cannot open: no such file or directory");
}

// A byte-order mark must not hide the first newmtl, nor turn its usemtl into id 0.
TEST(ObjMaterials, ByteOrderMarkBeforeTheFirstNewmtl) {
    ObjTempFolder folder;
    // The last escape ends before the n, which is not a hex digit. If the mark hid the first
    // newmtl, second would move up to index 0 and the id check below would fail.
    folder.Write("bom.mtl", "\xEF\xBB\xBFnewmtl first\nKd 1 0 0\nnewmtl second\n");
    const ObjImportResult result = ImportObjFile(
        folder.Write("bom.obj", "mtllib bom.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl second\nf 1 2 3\n"));
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.materials.materials.size(), 2u);
    EXPECT_EQ(result.materials.materials[0].name, L"first");
    EXPECT_EQ(result.mesh.faces[0].getMatID(), 1);
}

TEST(ObjMaterials, MaterialsOffReadsNoMtl) {
    // These options replace the helper's default text, so up=z is not in force here; the test
    // looks only at materials and ids.
    const ObjImportResult result = ImportObjFile(kFolder + L"mapping.obj", L"materials=off");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.materials.materials.empty());
    // The same face has id 4 when the materials are read.
    EXPECT_EQ(result.mesh.faces[1].getMatID(), 0);
}

TEST(ObjMaterials, SeveralLibrariesInOrderEachReadOnce) {
    ObjTempFolder folder;
    folder.Write("a.mtl", "newmtl one\n");
    folder.Write("b b.mtl", "newmtl two\n");
    folder.Write("c.mtl", "newmtl three\n");
    // Covers a library name with a space, two names on one line and a repeated a.mtl. The repeat
    // must add neither a path nor a record, which leaves three at index 2.
    const std::wstring obj = folder.Write(
        "m.obj", "mtllib a.mtl\nmtllib b b.mtl\nmtllib a.mtl c.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl three\nf 1 2 3\n");
    const ObjImportResult result = ImportObjFile(obj);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.materials.materialFiles,
              (std::vector<std::wstring>{folder.Path("a.mtl"), folder.Path("b b.mtl"), folder.Path("c.mtl")}));
    ASSERT_EQ(result.materials.materials.size(), 3u);
    EXPECT_EQ(result.mesh.faces[0].getMatID(), 2);
}

TEST(ObjMaterials, ReloadMaterialsRereadsTheFilesOfTheSet) {
    ObjTempFolder folder;
    folder.Write("m.mtl", "newmtl one\nKd 1 0 0\n");
    const std::wstring obj = folder.Write("m.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // Not const, because the reload below changes the material set in place.
    ObjImportResult result = ImportObjFile(obj);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.materials.materials.size(), 1u);

    folder.Write("m.mtl", "newmtl one\nKd 0 1 0\nnewmtl two\n");
    // A new importer shows that the reload needs nothing from the first import: the paths come
    // from materialFiles in the set. The old records are replaced, not added to, so two remain and
    // not three.
    importers::ObjImporter importer;
    importer.ReloadMaterials(result.materials, L"");
    ASSERT_EQ(result.materials.materials.size(), 2u);
    EXPECT_EQ(result.materials.materials[0].colorA, Color(0, 1, 0));
    EXPECT_EQ(result.materials.materialFiles, std::vector<std::wstring>{folder.Path("m.mtl")});
}

}  // namespace
