// obj.dli loaded as the host loads it, importing through ISceneImportExt.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/ClassId.h"
#include "host/PluginLoader.h"
#include "host/SceneImport.h"
#include "import/ISceneImportExt.h"

namespace {

TEST(ObjPlugin, LoadsAndImports) {
    const std::string file = KORVANE_PLUGIN_DIR "/obj.dli";
    // A build without the plug-in skips this test instead of failing it.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "plug-in not built: " << file;
    PluginLoader loader;
    ASSERT_TRUE(loader.LoadFile(file)) << (loader.Failures().empty() ? "" : loader.Failures()[0].reason);
    ASSERT_EQ(loader.Loaded().size(), 1u);
    ASSERT_EQ(loader.Loaded()[0].classes.size(), 1u);
    ClassDesc* desc = loader.Loaded()[0].classes[0];
    EXPECT_EQ(desc->SuperClassID(), SCENE_IMPORT_CLASS_ID);
    EXPECT_STREQ(desc->ClassName(), L"Wavefront OBJ");

    SceneImport* instance = static_cast<SceneImport*>(desc->Create(false));
    ASSERT_NE(instance, nullptr);
    // Gives null when the created object does not implement the extension interface.
    ISceneImportExt* ext = dynamic_cast<ISceneImportExt*>(instance);
    ASSERT_NE(ext, nullptr);
    EXPECT_STREQ(instance->Ext(0), L"obj");
    Mesh mesh;
    MaterialSet materials;
    FileAxis axis;
    ext->SetProgressCallback(nullptr);
    EXPECT_TRUE(ext->Import(mesh, KORVANE_FIXTURES L"/obj/quad.obj", &axis, materials, L""));
    EXPECT_EQ(mesh.getNumFaces(), 2);
    // Empty options leave the default up axis in force, which takes one quarter turn; the OBJ
    // helpers pass up=z by default instead.
    EXPECT_EQ(axis.quarterTurns, 1);
    // Deleted while the loader is still in scope, because the object's code belongs to the
    // plug-in.
    delete instance;
}

}  // namespace
