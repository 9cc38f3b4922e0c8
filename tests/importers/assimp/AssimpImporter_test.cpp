/*
 * Imports small files through the Assimp importer and checks the meshes, normals, map channels and
 * material records it fills, and how it refuses bad input. Most tests use the fixture's Import,
 * which asks for up=z so that coordinates stay as the file's nodes place them; one test calls the
 * importer directly to see its default turn to Z up. A test's imports share one importer, so
 * LastError has to be read before the next import. A failed import must leave the mesh without
 * vertices.
 */
#include "importers/assimp/AssimpImporter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/SceneImport.h"
#include "importapi/ISceneImportExt.h"
#include "importers/assimp/AssimpMaterials.h"
#include "importers/common/Roughness.h"
#include "tests/support/ImporterTestSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path kNodes = fs::path(KORVANE_FIXTURES) / "assimp" / "nodes.dae";

class AssimpImporterTest : public ScratchFolderTest {
protected:
    // Calls through the ISceneImportExt interface and drops the axis the importer reports. The
    // progress callback is set on each call, so a null one also removes a callback left by an
    // earlier import.
    bool Import(const fs::path& path, Mesh& mesh, MaterialSet& materials, const std::wstring& options = L"up=z",
                ImportProgressCallback* progress = nullptr) {
        FileAxis axis;
        ISceneImportExt& ext = importer;
        ext.SetProgressCallback(progress);
        return ext.Import(mesh, path.wstring().c_str(), &axis, materials, options);
    }

    importers::AssimpImporter importer;
};

std::vector<std::wstring> Extensions(SceneImport& importer) {
    std::vector<std::wstring> extensions;
    for (int i = 0; i < importer.ExtCount(); ++i) extensions.push_back(importer.Ext(i));
    return extensions;
}

TEST_F(AssimpImporterTest, OffersAssimpsFormatsButObjPlyAndStl) {
    const std::vector<std::wstring> extensions = Extensions(importer);
    // The expected count is 0 for the formats left out and exactly 1 for those offered, so an
    // extension listed twice fails as well.
    for (const wchar_t* own : {L"obj", L"ply", L"stl"})
        EXPECT_EQ(std::count(extensions.begin(), extensions.end(), own), 0) << own;
    for (const wchar_t* offered : {L"dae", L"3ds", L"fbx", L"off", L"gltf"})
        EXPECT_EQ(std::count(extensions.begin(), extensions.end(), offered), 1) << offered;
    // An index just outside either end gives an empty text. The std::wstring on the right makes
    // this a comparison of contents and not of pointers.
    EXPECT_EQ(importer.Ext(-1), std::wstring());
    EXPECT_EQ(importer.Ext(importer.ExtCount()), std::wstring());
}

// nodes.dae: one triangle used by a child node (parent translated by 10 in x, child scaled by
// 2) with material "red", and by a node mirrored in x with material "blue".
TEST_F(AssimpImporterTest, MergesMeshesWithTheirNodeTransforms) {
    Mesh mesh;
    MaterialSet materials;
    ASSERT_TRUE(Import(kNodes, mesh, materials)) << importer.LastError();
    // The file's triangle is (0, 0, 0), (1, 0, 0), (0, 1, 0). For the child the scale applies
    // before the parent's translation: (1, 0, 0) becomes (2, 0, 0), then (12, 0, 0). In the
    // mirrored copy the same corner becomes (-1, 0, 0).
    const std::vector<Point3> positions = {{10, 0, 0}, {12, 0, 0}, {10, 2, 0}, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
    ASSERT_EQ(mesh.getNumVerts(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh.verts[i], positions[i]) << i;
    ASSERT_EQ(mesh.getNumFaces(), 2);
    // The mirrored copy's winding is reversed so that it still faces +z, as its normal does.
    const std::vector<std::array<DWORD, 3>> faces = {{0, 1, 2}, {3, 5, 4}};
    // Material ids are indexes into the material records, where blue comes first and red second;
    // the first triangle is the red one.
    const std::vector<MtlID> ids = {1, 0};
    const MeshNormalSpec* normalSpec = mesh.GetSpecifiedNormals();
    ASSERT_NE(normalSpec, nullptr);
    ASSERT_EQ(normalSpec->GetNumNormals(), 6);
    // Positions, normals and texture coordinates use the same corner indexes. The reversal of the
    // mirrored face has to reach all three, or its corners would pick up one another's normals and
    // coordinates.
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(mesh.faces[f].v[c], faces[f][c]) << f;
            EXPECT_EQ(normalSpec->faces[f].n[c], static_cast<int>(faces[f][c])) << f;
            EXPECT_EQ(mesh.mapFaces(1)[f].t[c], faces[f][c]) << f;
        }
        EXPECT_EQ(mesh.faces[f].getMatID(), ids[f]) << f;
    }
    // The normals keep length 1 although the child is scaled by 2, and a mirror in x leaves +z as
    // it is.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(normalSpec->normals[i], Point3(0, 0, 1)) << i;
    // Each copy has its own texture vertices in the order of the positions, so index 5 is the
    // third corner of the second triangle.
    EXPECT_EQ(mesh.mapVerts(1)[1], Point3(1, 0, 0));
    EXPECT_EQ(mesh.mapVerts(1)[5], Point3(0, 1, 0));
    // Channel 0 holds the vertex colours, and the file has none.
    EXPECT_FALSE(mesh.mapSupport(0));
}

TEST_F(AssimpImporterTest, MapsTheMaterials) {
    Mesh mesh;
    MaterialSet materials;
    ASSERT_TRUE(Import(kNodes, mesh, materials)) << importer.LastError();
    ASSERT_EQ(materials.materials.size(), 2u);
    // The materials are part of the model file itself, so there is no separate material file to
    // list.
    EXPECT_TRUE(materials.materialFiles.empty());
    EXPECT_FALSE(materials.monitorable);
    const MaterialRecord& blue = materials.materials[0];
    EXPECT_EQ(blue.name, L"blue");
    EXPECT_EQ(blue.colorA, Color(0, 0, 1));
    EXPECT_EQ(blue.colorC, Color(0, 0, 0));
    EXPECT_EQ(blue.valueB, 0.0f);
    EXPECT_TRUE(blue.textures.empty());
    const MaterialRecord& red = materials.materials[1];
    EXPECT_EQ(red.name, L"red");
    EXPECT_EQ(red.colorB, Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(red.colorC, Color(0.5f, 0.25f, 0));
    EXPECT_EQ(red.valueB, 1.0f);
    // The points 0 to 1, 250 to 0.5 and 1000 to 0 fit 1 - sqrt(shininess / 1000): sqrt(0.25) is
    // 0.5. A straight line would give 0.75 here.
    EXPECT_FLOAT_EQ(red.valueA, 0.5f);  // shininess 250
    EXPECT_FLOAT_EQ(red.valueC, 1.33f);
    ASSERT_EQ(red.textures.count(1), 1u);
    // The texture is found relative to the folder of the model file, not to the working directory.
    EXPECT_EQ(fs::path(red.textures.at(1).file), kNodes.parent_path() / "textures" / "bricks.png");
}

TEST_F(AssimpImporterTest, MaterialsOffGivesNoRecordsAndMaterialIdZero) {
    Mesh mesh;
    MaterialSet materials;
    ASSERT_TRUE(Import(kNodes, mesh, materials, L"up=z;materials=off;normals=off;uvs=off"));
    EXPECT_TRUE(materials.materials.empty());
    // With materials on, this face has id 1 for red, so 0 shows that the ids are reset along with
    // the records.
    EXPECT_EQ(mesh.faces[0].getMatID(), 0);
    EXPECT_EQ(mesh.GetSpecifiedNormals(), nullptr);
    EXPECT_FALSE(mesh.mapSupport(1));
}

TEST_F(AssimpImporterTest, DefaultIsYUpTurnedToZUp) {
    Mesh mesh;
    MaterialSet materials;
    FileAxis axis;
    // Without an up option the file counts as Y up, and one quarter turn about X takes (x, y, z)
    // to (x, -z, y). Normals turn with the positions, which is why (0, 0, 1) ends as (0, -1, 0).
    ASSERT_TRUE(importer.Import(mesh, kNodes.wstring().c_str(), &axis, materials, L""));
    EXPECT_EQ(axis.quarterTurns, 1);
    EXPECT_EQ(mesh.verts[2], Point3(10, 0, 2));  // file (10, 2, 0)
    EXPECT_EQ(mesh.GetSpecifiedNormals()->normals[0], Point3(0, -1, 0));  // file (0, 0, 1)
}

// A mesh with a vertex colour per vertex and one without colours or UVs, in the OFF format.
TEST_F(AssimpImporterTest, MeshesWithoutAChannelUseOneStandInVertex) {
    const fs::path path = Write("quad.off",
                                "COFF\n4 1 0\n0 0 0 255 0 0 255\n1 0 0 0 255 0 255\n1 1 0 0 0 255 255\n"
                                "0 1 0 255 255 255 255\n4 0 1 2 3\n");
    Mesh mesh;
    MaterialSet materials;
    ASSERT_TRUE(Import(path, mesh, materials)) << importer.LastError();
    EXPECT_EQ(mesh.getNumFaces(), 2);  // the quad triangulated
    ASSERT_TRUE(mesh.mapSupport(0));
    // The colour channel holds one entry per vertex and one more at the end. That last entry has
    // the index getNumVerts() and is white.
    EXPECT_EQ(mesh.getNumMapVerts(0), mesh.getNumVerts() + 1);
    EXPECT_EQ(mesh.vertCol()[mesh.getNumVerts()], Point3(1, 1, 1));
}

TEST_F(AssimpImporterTest, BadFilesFailCleanly) {
    // Four kinds of damage: no content, markup that breaks off, text under a binary format's
    // extension, and a header that promises three vertices where two follow.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty.dae", ""},
        {"garbage.dae", "<COLLADA><library_geometries><geometry"},
        {"text.3ds", "this is not a 3ds file at all"},
        {"short.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n"},
    };
    for (const auto& [name, bytes] : cases) {
        Mesh mesh;
        MaterialSet materials;
        EXPECT_FALSE(Import(Write(name, bytes), mesh, materials)) << name;
        EXPECT_FALSE(importer.LastError().empty()) << name;
        // A caller may look at the mesh after a failure, so no partly read vertices may remain in
        // it.
        EXPECT_EQ(mesh.getNumVerts(), 0) << name;
    }
    Mesh mesh;
    MaterialSet materials;
    EXPECT_FALSE(Import(folder / "missing.dae", mesh, materials));
}

// A glTF whose buffer is a FIFO or a device, as a link or a name can make it: Assimp opens the
// buffer itself, and a FIFO would block it for ever.
TEST_F(AssimpImporterTest, ABufferThatIsNoRegularFileIsRefusedUnread) {
    // Opening a FIFO for reading waits until something opens it for writing, which never happens
    // here, and /dev/zero never ends. An importer that opened the buffer before checking its type
    // would hang on the first.
    ASSERT_EQ(::mkfifo((folder / "pipe.bin").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", folder / "zero.bin");
    for (const char* buffer : {"pipe.bin", "zero.bin"}) {
        // Apart from its buffer the file is complete: 36 bytes are three positions of three 4-byte
        // floats. The refusal therefore comes from the kind of buffer and not from the description
        // around it.
        const std::string gltf =
            std::string("{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
                        "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],"
                        "\"buffers\":[{\"uri\":\"") +
            buffer +
            "\",\"byteLength\":36}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],"
            "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\","
            "\"min\":[0,0,0],\"max\":[1,1,0]}]}";
        Mesh mesh;
        MaterialSet materials;
        EXPECT_FALSE(Import(Write(std::string(buffer) + ".gltf", gltf), mesh, materials)) << buffer;
        EXPECT_NE(importer.LastError().find(buffer), std::string::npos) << buffer;
        EXPECT_EQ(mesh.getNumVerts(), 0) << buffer;
    }
}

TEST_F(AssimpImporterTest, EveryTruncationOfASmallFileFailsOrImports) {
    std::ifstream in(kNodes, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cuts the file after 0, 97, 194 and so on bytes, so the end falls inside tags, names and
    // numbers alike. A cut file may still import; what counts is that the importer returns and
    // that a failure leaves no vertices.
    for (size_t length = 0; length < text.size(); length += 97) {
        Mesh mesh;
        MaterialSet materials;
        if (!Import(Write("cut.dae", text.substr(0, length)), mesh, materials)) {
            EXPECT_EQ(mesh.getNumVerts(), 0) << length;
        }
    }
}

// The end points and the values beyond them: shininess above 1000 is treated as 1000 and below 0
// as 0, so the roughness stays between 0 and 1.
TEST(AssimpMaterials, RoughnessFromShininessAsForObj) {
    EXPECT_FLOAT_EQ(importers::RoughnessFromNs(0), 1.0f);
    EXPECT_FLOAT_EQ(importers::RoughnessFromNs(1000), 0.0f);
    EXPECT_FLOAT_EQ(importers::RoughnessFromNs(5000), 0.0f);
    EXPECT_FLOAT_EQ(importers::RoughnessFromNs(-3), 1.0f);
}

}  // namespace
