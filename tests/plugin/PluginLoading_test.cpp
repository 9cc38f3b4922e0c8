// The built plug-in file, loaded from disk as a host loads it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/Animatable.h"
#include "host/ClassDirectory.h"
#include "host/Object.h"
#include "host/ParamBlock2.h"
#include "host/PluginApi.h"
#include "host/PluginLoader.h"
#include "host/WindowClassRegistry.h"
#include "platform/Module.h"
#include "tests/support/ScratchFolder.h"

namespace {

const std::string kPluginPath = std::string(KORVANE_PLUGIN_DIR) + "/Korvane.dlo";

TEST(PluginLoading, HostLoaderRegistersTheClass) {
    PluginLoader loader;
    // The reason is read only if the loader recorded a failure, because indexing an empty list
    // would be undefined.
    ASSERT_TRUE(loader.LoadFile(kPluginPath)) << (loader.Failures().empty() ? "" : loader.Failures()[0].reason);
    ASSERT_EQ(loader.Loaded().size(), 1u);
    EXPECT_EQ(loader.Loaded()[0].version, 0x59d83900ul);
    EXPECT_EQ(loader.Loaded()[0].description, L"Korvane");

    // The class is looked up in the host's directory and not through the loader, so this also
    // proves that loading registered it there under both identifiers.
    ClassDesc* desc = GetClassDirectory().FindClass(GEOMOBJECT_CLASS_ID, Class_ID(0x6b5f2fd9, 0x2ef61c03));
    ASSERT_NE(desc, nullptr);
    EXPECT_TRUE(desc->IsPublic());
    EXPECT_STREQ(desc->ClassName(), L"rkKorvane");
    EXPECT_STREQ(desc->Category(), L"Rookmere");
    EXPECT_STREQ(desc->InternalName(), L"Korvane");
    EXPECT_NE(desc->HInstance(), nullptr);
    // The cast is unchecked and holds only because the plug-in's descriptor is a ClassDesc2.
    auto* desc2 = static_cast<ClassDesc2*>(desc);
    EXPECT_EQ(desc2->InitialRollupPageState(), 0x7fffffffu);
    ASSERT_EQ(desc2->NumParamBlockDescs(), 1);

    // An object created through the descriptor, then destroyed by the host's protocol.
    auto* obj = static_cast<Animatable*>(desc->Create(false));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->SuperClassID(), GEOMOBJECT_CLASS_ID);
    EXPECT_EQ(obj->ClassID(), Class_ID(0x6b5f2fd9, 0x2ef61c03));
    // The object was allocated by the plug-in's code, so it is asked to delete itself instead of
    // being freed with delete from here.
    obj->DeleteThis();
}

TEST(PluginLoading, EntryPointsAnswerAsTheHostExpects) {
    // This test goes round PluginLoader and calls the exported functions itself. They are found by
    // name alone, so the casts below must agree with the real signatures; nothing checks them.
    platform::Module module = platform::Module::Load(kPluginPath);
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    auto version = reinterpret_cast<LibVersionProc>(module.Symbol("LibVersion"));
    auto numberClasses = reinterpret_cast<LibNumberClassesProc>(module.Symbol("LibNumberClasses"));
    auto classDesc = reinterpret_cast<LibClassDescProc>(module.Symbol("LibClassDesc"));
    auto initialize = reinterpret_cast<LibInitializeProc>(module.Symbol("LibInitialize"));
    auto shutdown = reinterpret_cast<LibShutdownProc>(module.Symbol("LibShutdown"));
    // Stops the test before a null pointer could be called.
    ASSERT_TRUE(version && numberClasses && classDesc && initialize && shutdown);
    // This is the mangled name of the VertexNormalsControl constructor: the module has to export
    // that class as well as the plain entry points.
    EXPECT_NE(module.Symbol("_ZN20VertexNormalsControlC1Ev"), nullptr);

    EXPECT_EQ(version(), 0x59d83900ul);
    EXPECT_EQ(numberClasses(), 1);
    EXPECT_NE(classDesc(0), nullptr);
    // With one class the only valid index is 0, so the nearest index on either side must give null
    // instead of reading past the end.
    EXPECT_EQ(classDesc(1), nullptr);
    EXPECT_EQ(classDesc(-1), nullptr);

    EXPECT_TRUE(initialize());
    // A second call returns at once: the class removed in between is not registered again.
    UnregisterControlClass(L"rkProgressCtrl");
    EXPECT_TRUE(initialize());
    // Registered, rather than a result for a name already taken, shows that the name was still
    // free after the second initialize.
    EXPECT_EQ(RegisterControlClass(L"rkProgressCtrl", ControlFactory()), RegisterClassResult::Registered);
    EXPECT_TRUE(shutdown());
}

}  // namespace

namespace {

// Loading and unloading the plug-in while its watcher runs, as a host that reloads plug-ins does.
TEST(PluginLoading, ReloadingWithAWatchedFile) {
    // Declared outside the loop so that the folder outlives each loader and object that works with
    // the file in it.
    const ScratchFolder scratch;
    const std::filesystem::path& folder = scratch.Path();
    std::ofstream(folder / "take.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // Repeated so that the second and third rounds load into whatever the earlier unloading left
    // behind; the class must be found again each time.
    for (int round = 0; round < 3; ++round) {
        // The loader lives for one round, so the object has to be deleted before the round ends,
        // while the plug-in's code is still loaded.
        PluginLoader loader;
        ASSERT_TRUE(loader.LoadFolder(KORVANE_PLUGIN_DIR) >= 1);
        ClassDesc* desc = GetClassDirectory().FindClass(GEOMOBJECT_CLASS_ID, Class_ID(0x6b5f2fd9, 0x2ef61c03));
        ASSERT_NE(desc, nullptr);
        auto* obj = static_cast<ReferenceTarget*>(static_cast<Animatable*>(desc->Create(false)));
        auto* block = static_cast<Object*>(obj)->GetParamBlockByID(0);
        ASSERT_NE(block, nullptr);
        // Giving the object a real file puts the watcher to work, and the deletion right after it
        // makes the shutdown meet a watcher that has barely started.
        block->SetValue(3, 0, (folder / "take.obj").wstring().c_str());
        obj->DeleteThis();
    }
}

}  // namespace
