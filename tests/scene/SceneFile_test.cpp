// The host's scene files: what goes in comes back, a moved scene keeps its files, unknown classes
// are left out and said, damaged files are refused.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>

#include <csignal>

#include "host/HostClasses.h"
#include "host/MultiMtl.h"
#include "platform/Path.h"
#include "tests/scene/SceneTest.h"
#include "tests/support/KorvaneTestAccess.h"
#include "tests/support/TempNames.h"

using korvane::kFlagBuiltByKorvane;

namespace {

using SceneFile = SceneTest;

// Saves two objects with values that differ from each other, resets the scene, loads the file and
// compares piece by piece. Anything new that a scene file stores can be set before the save and
// checked after the load here.
TEST_F(SceneFile, TwoObjectsComeBackWithParametersKeysOptionsAndFiles) {
    for (int i = 1; i <= 3; ++i) WriteMesh("seq/shot000" + std::to_string(i) + ".obj", 2 + i);
    const std::wstring single = WriteMesh("other/single.obj", 7);
    // The rate comes first because the range, the keys and the current time below are all computed
    // from the ticks per frame at that rate.
    SetFrameRate(25);
    GetCOREInterface()->SetAnimRange(0, 50 * GetTicksPerFrame());

    Korvane* a = AddKorvane(PathOf("seq/shot0001.obj"));
    a->pblock2->SetValue(kParamPlaybackRate, 0, 0.5f);
    a->pblock2->SetValue(kParamOutOfRangeType, 0, 1);
    a->pblock2->SetKeys(kParamScale, {{0, 1.0f}, {10 * GetTicksPerFrame(), 2.5f}});
    a->pblock2->SetKeys(kParamPlaybackFrame, {{0, 0.0f}, {20 * GetTicksPerFrame(), 2.0f}});
    // The PLY entry has an empty value on purpose: it must come back as an entry and not vanish.
    Access::ImporterOptions(*a) = {{L"OBJ", L"weld=1"}, {L"PLY", L""}};
    INode* nodeA = Access::FindNode(*a);
    nodeA->SetWireColor(0x00123456);
    nodeA->Hide(true);
    nodeA->SetNodeTM(0, Matrix3::Translation({1, 2, 3}));

    Korvane* b = AddKorvane(single);
    b->pblock2->SetValue(kParamIconSize, 0, 33.0f);
    b->pblock2->SetValue(kParamShowIcon, 0, 0);
    INode* nodeB = Access::FindNode(*b);
    nodeB->Freeze(true);
    nodeA->AttachChild(nodeB);
    // The handles are noted now because the nodes are gone after the reset; the loaded nodes must
    // carry the same numbers.
    const ULONG handleA = nodeA->GetHandle(), handleB = nodeB->GetHandle();
    GetCOREInterface()->SetTime(7 * GetTicksPerFrame(), false);

    // Starts with text so that the check after the save proves that success clears it.
    std::wstring error = L"unset";
    ASSERT_TRUE(SaveSceneFile(PathOf("scene.kvs"), &error)) << platform::WideToUtf8(error);
    EXPECT_TRUE(error.empty());
    ResetScene();
    // Without this check, objects left over from before the reset could pass for loaded ones.
    ASSERT_EQ(KorvaneOf(L"Korvane001"), nullptr);

    ASSERT_TRUE(LoadSceneFile(PathOf("scene.kvs"), &error)) << platform::WideToUtf8(error);
    EXPECT_TRUE(error.empty()) << platform::WideToUtf8(error);
    EXPECT_EQ(GetFrameRate(), 25);
    EXPECT_EQ(GetCOREInterface()->GetTime(), 7 * GetTicksPerFrame());
    EXPECT_EQ(GetCOREInterface()->GetAnimRangeEnd(), 50 * GetTicksPerFrame());

    // The old pointers belonged to the scene that was reset, so objects and nodes are looked up
    // again by name.
    a = KorvaneOf(L"Korvane001");
    b = KorvaneOf(L"Korvane002");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    nodeA = Access::FindNode(*a);
    nodeB = Access::FindNode(*b);
    EXPECT_EQ(nodeA->GetHandle(), handleA);
    EXPECT_EQ(nodeB->GetHandle(), handleB);
    EXPECT_EQ(nodeB->GetParentNode(), nodeA);
    EXPECT_EQ(nodeA->GetWireColor(), 0x00123456u);
    EXPECT_TRUE(nodeA->IsHidden());
    EXPECT_FALSE(nodeA->IsFrozen());
    EXPECT_TRUE(nodeB->IsFrozen());
    EXPECT_EQ(nodeA->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));

    // The loaded block must point at the new object, a link that equal parameter values alone
    // wouldn't show.
    EXPECT_EQ(a->pblock2->GetOwner(), a);
    EXPECT_EQ(a->pblock2->GetAssetUser(kParamFilename).GetFileName(), PathOf("seq/shot0001.obj"));
    EXPECT_EQ(a->pblock2->GetFloat(kParamPlaybackRate), 0.5f);
    EXPECT_EQ(a->pblock2->GetInt(kParamOutOfRangeType), 1);
    EXPECT_EQ(*a->pblock2->GetKeys(kParamScale), (std::map<TimeValue, float>{{0, 1.0f}, {10 * GetTicksPerFrame(), 2.5f}}));
    EXPECT_EQ(*a->pblock2->GetKeys(kParamPlaybackFrame),
              (std::map<TimeValue, float>{{0, 0.0f}, {20 * GetTicksPerFrame(), 2.0f}}));
    EXPECT_EQ(Access::ImporterOptions(*a), (std::map<std::wstring, std::wstring>{{L"OBJ", L"weld=1"}, {L"PLY", L""}}));
    ASSERT_EQ(a->Sequence().Count(), 3);
    // Positions count from 0, so 2 is the third file.
    std::wstring third = *a->Sequence().PathAt(2);
    std::replace(third.begin(), third.end(), L'\\', L'/');  // the list holds host-style paths
    EXPECT_TRUE(platform::EqualsNoCase(third, PathOf("seq/shot0003.obj")));
    EXPECT_EQ(b->pblock2->GetFloat(kParamIconSize), 33.0f);
    EXPECT_EQ(b->pblock2->GetInt(kParamShowIcon), 0);
    EXPECT_EQ(b->Sequence().Count(), 1);
    // Reads the mesh itself: 7 vertices can only come from single.obj, as the sequence files have
    // 3 to 5.
    EXPECT_EQ(VertsAtFrame(b, 0), 7);
}

TEST_F(SceneFile, AMovedSceneKeepsItsFilesAndMissingOnesLoadAsEntries) {
    for (int i = 1; i <= 3; ++i) WriteMesh("proj/meshes/shot000" + std::to_string(i) + ".obj", 2 + i);
    AddKorvane(PathOf("proj/meshes/shot0001.obj"));
    ASSERT_TRUE(SaveSceneFile(PathOf("proj/scene.kvs"), nullptr));
    ResetScene();
    // After the rename the absolute path from the time of saving leads nowhere, so the meshes can
    // only be found by their place relative to the scene file.
    std::filesystem::rename(folder / "proj", folder / "moved");

    std::wstring error;
    ASSERT_TRUE(LoadSceneFile(PathOf("moved/scene.kvs"), &error)) << platform::WideToUtf8(error);
    Korvane* obj = KorvaneOf(L"Korvane001");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->pblock2->GetAssetUser(kParamFilename).GetFileName(), PathOf("moved/meshes/shot0001.obj"));
    ASSERT_EQ(obj->Sequence().Count(), 3);
    // File i was written with 2 + i vertices and frame 0 shows file 1, so the frames give 3, 4 and
    // 5.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(VertsAtFrame(obj, frame), 3 + frame);

    // A missing file keeps its place in the sequence: there are still 3 entries, frame 1 is empty,
    // and frame 2 still shows the third file with 5 vertices instead of moving up.
    std::filesystem::remove(folder / "moved/meshes/shot0002.obj");
    ASSERT_TRUE(LoadSceneFile(PathOf("moved/scene.kvs"), &error));
    obj = KorvaneOf(L"Korvane001");
    ASSERT_EQ(obj->Sequence().Count(), 3);
    EXPECT_EQ(VertsAtFrame(obj, 1), 0);
    EXPECT_EQ(VertsAtFrame(obj, 2), 5);
}

// A class the scene knows at saving only.
class Widget : public GeomObject {
public:
    // Must equal the ID in the descriptor registered by the test below, as both name the same
    // class.
    Class_ID ClassID() override { return Class_ID(0x1234, 0x5678); }
};

TEST_F(SceneFile, AnUnknownClassIsLeftOutAndSaid) {
    HostClassDesc<Widget> widgetDesc(L"Widget", GEOMOBJECT_CLASS_ID, Class_ID(0x1234, 0x5678));
    GetClassDirectory().Add(&widgetDesc);
    GetCOREInterface()->GetScene().CreateObjectNode(new Widget(), L"Widget");
    AddKorvane(WriteMesh("a.obj", 4));
    ASSERT_TRUE(SaveSceneFile(PathOf("scene.kvs"), nullptr));
    // Taking the class out of the directory makes it unknown to the load. The descriptor is also a
    // local variable, so the directory must not hold it past the end of the test.
    GetClassDirectory().Remove(&widgetDesc);

    std::wstring error;
    ASSERT_TRUE(LoadSceneFile(PathOf("scene.kvs"), &error));
    // The load succeeds and still fills the error text, so callers can't take a text as a sign of
    // failure. The numbers are Widget's class ID and the super class of geometry objects.
    EXPECT_EQ(error, L"skipped 1 object of unknown class (0x1234, 0x5678) of super class 0x10");
    EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"Widget001"), nullptr);
    Korvane* obj = KorvaneOf(L"Korvane001");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(VertsAtFrame(obj, 0), 4);
}

// The multi-material is stored with its names and its mark, while the list of texture maps is left
// empty by a load and filled again when materials are next applied.
TEST_F(SceneFile, MaterialsComeBackMarkedAndTextureMapsDoNot) {
    Korvane* obj = AddKorvane(WriteMesh("a.obj", 4));
    obj->pblock2->SetValue(kParamUseSequenceMaterial, 0, 1);
    MaterialSet set;
    set.materials.resize(2);
    set.materials[0].name = L"red";
    // The single texture in the set, which is why one texture map is expected after applying it.
    set.materials[0].textures[1].file = L"/maps/red.png";
    set.materials[1].name = L"blue";
    Access::Materials(*obj).Apply(set);
    ASSERT_EQ(obj->pblock2->Count(kParamTexmaps), 1);
    ASSERT_TRUE(SaveSceneFile(PathOf("scene.kvs"), nullptr));

    ASSERT_TRUE(LoadSceneFile(PathOf("scene.kvs"), nullptr));
    obj = KorvaneOf(L"Korvane001");
    ASSERT_NE(obj, nullptr);
    auto* multi = dynamic_cast<MultiMtl*>(Access::SeqMultiMaterial(*obj));
    ASSERT_NE(multi, nullptr);
    EXPECT_TRUE(multi->TestAFlag(kFlagBuiltByKorvane));
    EXPECT_EQ(multi->GetName(), L"Korvane001_mso");
    ASSERT_EQ(multi->NumSubMtls(), 2);
    EXPECT_EQ(multi->GetSubMtl(1)->GetName(), L"blue");
    EXPECT_EQ(obj->pblock2->Count(kParamTexmaps), 0);
    // The mark makes the loaded multi-material the object's own: it is refilled, not rebuilt.
    Access::Materials(*obj).Apply(set);
    // Comparing pointers shows that the second apply reused the loaded material; a rebuilt one
    // could have the same name and contents.
    EXPECT_EQ(Access::SeqMultiMaterial(*obj), multi);
    EXPECT_EQ(Access::FindNode(*obj)->GetMtl(), multi);
    EXPECT_EQ(obj->pblock2->Count(kParamTexmaps), 1);
}

// Takes the bytes as numbers, so zero bytes are kept and a row can be laid out chunk by chunk.
std::string Raw(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

struct BadFile {
    const char* name;
    std::string bytes;
    std::wstring reason;
};

TEST_F(SceneFile, FilesThatAreNoScenesAreRefused) {
    // The length is given because the magic ends in a zero byte, which a plain string literal
    // conversion would drop.
    const std::string magic("KVSCENE\0", 8);
    // A chunk is a two-byte ID, a four-byte little-endian length and its content. The overlong
    // chunk claims 0xFF bytes with none following. In the last row the object's length 0x30 is 48,
    // the sum of its three inner chunks with their headers: 18 + 16 + 14. When editing a row, keep
    // the lengths in step, or it gets refused for its length instead of for the reason it tests.
    const BadFile cases[] = {
        {"empty", "", L"not a scene file"},
        {"another magic", "KVCACHE\0\1\0\0\0", L"not a scene file"},
        {"a newer version", magic + std::string("\2\0\0\0", 4), L"scene file version 2 (this host reads version 1)"},
        {"a chunk longer than the file", magic + std::string("\1\0\0\0\1\0\xFF\0\0\0", 10), L"the scene file is damaged"},
        {"a reference to a later object",
         magic + std::string("\1\0\0\0", 4) + std::string("\x20\0\x1C\0\0\0\x21\0\x16\0\0\0", 12) +
             std::string("\1\0\0\0\0\0\0\0\0\0\0\0\0\0\5\0\0\0\xFF\xFF\xFF\xFF", 22),
         L"the scene file is damaged"},
        {"a material that references itself", magic + std::string("\1\0\0\0", 4) + Raw({
             0x10, 0, 0x30, 0, 0, 0,                                              // object
             0x11, 0, 0x0C, 0, 0, 0, 0, 0x0C, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0,  // multi-material
             0x13, 0, 0x0A, 0, 0, 0, 0, 0x41, 4, 0, 0, 0, 1, 0, 0, 0,           // one slot
             0x14, 0, 0x08, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}),                  // slot 0 = object 0
         L"the scene file is damaged"},
    };
    // Gives the first row a scene with something in it, so the empty scene expected after the
    // refusal shows that a failed load clears the old one.
    AddKorvane(L"");
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder / "bad.kvs", std::ios::binary) << c.bytes;
        std::wstring error;
        EXPECT_FALSE(LoadSceneFile(PathOf("bad.kvs"), &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_TRUE(GetCOREInterface()->GetScene().AllNodes().empty());
    }
    std::wstring error;
    EXPECT_FALSE(LoadSceneFile(PathOf("missing.kvs"), &error));
    EXPECT_EQ(error, L"cannot read " + PathOf("missing.kvs") + L": No such file or directory");
}

TEST_F(SceneFile, EveryTruncationLoadsOrIsRefusedCleanly) {
    Korvane* obj = AddKorvane(WriteMesh("a.obj", 4));
    // Keys, a material and a texture bring more kinds of chunk into the file, and so more places
    // where a cut can fall.
    obj->pblock2->SetKeys(kParamScale, {{0, 1.0f}, {160, 2.0f}});
    obj->pblock2->SetValue(kParamUseSequenceMaterial, 0, 1);
    MaterialSet set;
    set.materials.resize(1);
    set.materials[0].textures[1].file = L"/maps/a.png";
    Access::Materials(*obj).Apply(set);
    ASSERT_TRUE(SaveSceneFile(PathOf("scene.kvs"), nullptr));
    const auto bytes = platform::ReadFileBytes(PathOf("scene.kvs"));
    ASSERT_TRUE(bytes);
    const std::vector<uint8_t> whole(bytes->begin(), bytes->end());

    // A cut may leave a file that still loads, so either outcome is accepted. What is checked is
    // that a refusal gives a reason and leaves no half-built scene behind.
    for (size_t length = 0; length < whole.size(); ++length) {
        std::wstring error;
        const bool loaded = LoadSceneBytes({whole.data(), length}, L"", &error);
        if (!loaded) {
            EXPECT_FALSE(error.empty()) << length;
            EXPECT_TRUE(GetCOREInterface()->GetScene().AllNodes().empty()) << length;
        }
    }
    // The uncut bytes must load, or the loop above could pass by refusing everything.
    ASSERT_TRUE(LoadSceneBytes(whole, L"", nullptr));
    EXPECT_NE(KorvaneOf(L"Korvane001"), nullptr);
}

TEST_F(SceneFile, ASaveReplacesTheFileWholeOrNotAtAll) {
    AddKorvane(WriteMesh("a.obj", 4));
    const std::wstring scene = PathOf("scene.kvs");
    ASSERT_TRUE(SaveSceneFile(scene, nullptr));
    const auto before = platform::ReadFileBytes(scene);
    ASSERT_TRUE(before);
    // Changes the scene after the first save, so a save that went through by mistake would show up
    // as different bytes.
    AddKorvane(WriteMesh("b.obj", 5));

    // A save that cannot write its new file leaves the previous one as it was and says why.
    std::wstring error;
    {
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, the
        // write fails with an error instead, and the save can report it.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = old;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
        // without privileges.
        tiny.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        // EXPECT and not ASSERT: an early return here would leave the limit and the signal handler
        // changed for the tests that follow.
        EXPECT_FALSE(SaveSceneFile(scene, &error));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_EQ(error, L"cannot write " + scene + L": File too large; the previous scene file is unchanged");
    EXPECT_EQ(platform::ReadFileBytes(scene), before);
    // The failed save must also have removed its own unfinished file.
    EXPECT_EQ(TemporariesOf(folder, "scene.kvs"), std::vector<std::string>{});

    // Here the new file can't even be created. There is no earlier scene at that path, so the
    // message lacks the part about an unchanged one.
    EXPECT_FALSE(SaveSceneFile(PathOf("missing/scene.kvs"), &error));
    EXPECT_EQ(error, L"cannot write " + PathOf("missing/scene.kvs") + L": No such file or directory");

    // What a killed save left beside the file goes with the next save.
    std::ofstream(folder / LeftByAnEndedRun("scene.kvs")) << "half a scene";
    ASSERT_TRUE(SaveSceneFile(scene, &error)) << platform::WideToUtf8(error);
    EXPECT_EQ(TemporariesOf(folder, "scene.kvs"), std::vector<std::string>{});
    ASSERT_TRUE(LoadSceneFile(scene, nullptr));
    // Both objects are there, so the file now holds the scene as it was after the second one was
    // added.
    EXPECT_EQ(GetCOREInterface()->GetScene().AllNodes().size(), 2u);
}

}  // namespace
