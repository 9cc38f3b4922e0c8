// The linked file in the host's asset tracking: one accessor per object, and retargeting.
#include <gtest/gtest.h>

#include "host/AssetAccessor.h"
#include "tests/scene/SceneTest.h"

namespace {

using MaxSDK::AssetManagement::AssetUser;

// Keeps what the enumeration reports; retargets every declared asset named from to to.
class Assets : public AssetEnumCallback {
public:
    void RecordAsset(const AssetUser& asset) override { recorded.push_back(asset); }
    void DeclareAsset(IAssetAccessor& accessor) override {
        declared.push_back(accessor.GetAsset());
        types.push_back(accessor.GetAssetType());
        // The new asset keeps the type the accessor reports. The answer is stored so that a test
        // can tell a refused path from an accepted one.
        if (retarget) accepted.push_back(accessor.SetAsset(AssetUser(*retarget, accessor.GetAssetType())));
    }
    std::vector<AssetUser> recorded, declared;
    std::vector<int> types;
    // While this is empty the enumeration only observes and changes nothing.
    std::optional<std::wstring> retarget;
    std::vector<bool> accepted;
};

using AssetTracking = SceneTest;

TEST_F(AssetTracking, OneAccessorOfTypeSevenPerObjectWhateverTheSequenceLength) {
    for (int i = 1; i <= 5; ++i) WriteMesh("seq/shot000" + std::to_string(i) + ".obj", 3);
    Korvane* obj = AddKorvane(PathOf("seq/shot0001.obj"));
    // Makes sure the object really plays five files; otherwise a single accessor would prove
    // nothing about sequences.
    ASSERT_EQ(obj->Sequence().Count(), 5);

    Assets assets;
    EnumSceneAuxFiles(GetCOREInterface()->GetScene(), assets, FILE_ENUM_ACCESSOR_INTERFACE);
    ASSERT_EQ(assets.declared.size(), 1u);
    EXPECT_EQ(assets.declared[0].GetFileName(), PathOf("seq/shot0001.obj"));
    EXPECT_EQ(assets.types, std::vector<int>{7});
    // With the accessor flag set, the file is declared through an accessor and must not be
    // reported a second time as a plain record.
    EXPECT_TRUE(assets.recorded.empty());

    Assets plain;
    EnumSceneAuxFiles(GetCOREInterface()->GetScene(), plain, 0);
    EXPECT_TRUE(plain.declared.empty());

    Assets marked;
    // A_WORK1 marks an object as already visited. Together with FILE_ENUM_CHECK_AWORK1 the object
    // has to skip itself, so one reached by several paths isn't reported twice.
    obj->SetAFlag(A_WORK1);
    obj->EnumAuxFiles(marked, FILE_ENUM_ACCESSOR_INTERFACE | FILE_ENUM_CHECK_AWORK1);
    EXPECT_TRUE(marked.declared.empty());
}

// An accepted row expects the new path in the parameter and no message; a refused row expects the
// old path and exactly this message.
struct RetargetCase {
    const char* name;
    std::string file;  // below the test folder, or a path as it is when it starts with "D:"
    bool accepted;
    const wchar_t* message;
};

TEST_F(AssetTracking, RetargetingChecksTheNewPath) {
    const RetargetCase cases[] = {
        {"an empty path clears the link", "", true, nullptr},
        {"another obj file is taken and loaded", "new/model.obj", true, nullptr},
        {"a list file needs no importer", "new/list.ofl", true, nullptr},
        {"a character only Windows forbids", "new/mo?del.obj", true, nullptr},
        {"no importer for abc", "D:\\new\\model.abc", false, L"rkKorvane: \"model.abc\" is not a supported File-Type"},
        {"no extension", "new/model", false, L"rkKorvane: \"model\" is not a supported File-Type"},
    };
    // The two meshes differ in their vertex count, 3 against 6, so the count shows which file an
    // object has loaded.
    const std::wstring original = WriteMesh("old/model.obj", 3);
    WriteMesh("new/model.obj", 6);
    for (const RetargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty scene, so there is one object and thus one accessor. The
        // recorded messages are static and would otherwise carry over from the row before.
        ResetScene();
        RecordedMessages::texts.clear();
        Korvane* obj = AddKorvane(original);
        // The empty path and the "D:" path are passed on unchanged; joined to the test folder, the
        // first would name the folder instead of clearing the link.
        const std::wstring target = c.file.empty() || c.file.starts_with("D:") ? platform::Utf8ToWide(c.file)
                                                                                : PathOf(c.file);
        Assets assets;
        assets.retarget = target;
        EnumSceneAuxFiles(GetCOREInterface()->GetScene(), assets, FILE_ENUM_ACCESSOR_INTERFACE);
        ASSERT_EQ(assets.accepted.size(), 1u);
        EXPECT_EQ(assets.accepted[0], c.accepted);
        EXPECT_EQ(obj->pblock2->GetAssetUser(kParamFilename).GetFileName(), c.accepted ? target : original);
        if (c.message)
            EXPECT_EQ(RecordedMessages::texts, std::vector<std::wstring>{c.message});
        else
            EXPECT_TRUE(RecordedMessages::texts.empty());
    }
    // The scene still holds the object of the last row, whose new path was refused. Rows added at
    // the end must keep this in mind.
    EXPECT_EQ(VertsAtFrame(KorvaneOf(L"Korvane001"), 0), 3);  // the refused one plays the old file

    // The table checks only the stored path, so this part retargets once more and counts the
    // vertices.
    ResetScene();
    Korvane* obj = AddKorvane(original);
    Assets assets;
    assets.retarget = PathOf("new/model.obj");
    EnumSceneAuxFiles(GetCOREInterface()->GetScene(), assets, FILE_ENUM_ACCESSOR_INTERFACE);
    EXPECT_EQ(VertsAtFrame(obj, 0), 6);  // reloaded from the new file
}

}  // namespace
