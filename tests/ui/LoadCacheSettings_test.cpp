// Loading a cache file keeps the playback settings when it holds the list the object shows, starts
// them over for another list, and the open playback rollup shows them as they are after either.
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>

#include "tests/support/KorvaneTestAccess.h"
#include "tests/ui/UiTest.h"

namespace {

// Sets up two numbered sequences, four shot files and three take files, and an object whose
// rollups are open before a test begins. A test links one list, saves its cache and loads it
// again. ExpectPlayback then compares both the parameters and the widgets, so a value that reaches
// the block but not the open rollup still fails.
class LoadCacheSettingsTest : public RollupTest {
protected:
    void SetUp() override {
        RollupTest::SetUp();
        AddImporter({L"fake"});
        for (int i = 1; i <= 4; ++i) Write("shot000" + std::to_string(i) + ".fake", 3 + i);
        for (int i = 1; i <= 3; ++i) Write("take000" + std::to_string(i) + ".fake", 5);
        MakeObject();
        Edit();
        // Keeping 0 GB free leaves no threshold for the machine's free memory to fall below, so
        // the result does not depend on where the test runs.
        Block(*object).SetValue(kParamFreeMem, 0, 0);
    }
    void Link(const std::string& name) {
        Block(*object).SetValue(kParamFilename, 0,
                                MaxSDK::AssetManagement::AssetUser(platform::Utf8ToWide((folder / name).string()),
                                                                   MaxSDK::AssetManagement::kExternalLink));
    }
    // Caches the linked list and saves it to name.
    std::wstring SaveCacheOf(const std::string& name) {
        object->CacheMeshes();
        const std::wstring path = platform::Utf8ToWide((folder / name).string());
        EXPECT_TRUE(object->SaveCache(path));
        return path;
    }
    // Each value differs from the one a fresh list gets (0, 0, 1 and 3), so a kept setting cannot
    // be mistaken for a reset one. 10 and 0.5 are exact in binary and compare equal as float and
    // as double.
    void SetPlayback() {
        IParamBlock2& block = Block(*object);
        block.SetValue(kParamPlaybackType, 0, 1);
        block.SetValue(kParamPlaybackStart, 0, 10.0f);
        block.SetValue(kParamPlaybackRate, 0, 0.5f);
        block.SetValue(kParamOutOfRangeType, 0, 1);
    }
    template <class W>
    W* Playback(const char* name) {
        return panel->GetMapWidget(Block(*object), kMapPlayback)->findChild<W*>(QLatin1String(name));
    }
    struct Shown {
        int type;
        float start, rate;
        int outOfRange;
    };
    // The parameters, and the rollup's fields, against expected.
    void ExpectPlayback(const Shown& expected) {
        IParamBlock2& block = Block(*object);
        EXPECT_EQ(block.GetInt(kParamPlaybackType, 0), expected.type);
        EXPECT_EQ(block.GetFloat(kParamPlaybackStart, 0), expected.start);
        EXPECT_EQ(block.GetFloat(kParamPlaybackRate, 0), expected.rate);
        EXPECT_EQ(block.GetInt(kParamOutOfRangeType, 0), expected.outOfRange);
        EXPECT_EQ(Playback<QComboBox>("playbackType")->currentIndex(), expected.type);
        EXPECT_DOUBLE_EQ(Playback<QDoubleSpinBox>("playbackStart")->value(), expected.start);
        EXPECT_DOUBLE_EQ(Playback<QDoubleSpinBox>("playbackRate")->value(), expected.rate);
        // checkedId gives -1 when no button is checked, so a match also proves that one is.
        EXPECT_EQ(Playback<QButtonGroup>("outOfRangeType")->checkedId(), expected.outOfRange);
    }
};

TEST_F(LoadCacheSettingsTest, TheSameListKeepsItsSettingsQuietOrUnderTheDialog) {
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "under the dialog");
        Link("shot0001.fake");
        SetPlayback();
        const std::wstring file = SaveCacheOf("shots.kvc");
        // With the cache emptied, the four meshes counted after the load can have come from the
        // file alone.
        object->ClearCache();
        ASSERT_EQ(object->CachedCount(), 0);
        GetCOREInterface()->SetQuietMode(quiet);
        EXPECT_TRUE(object->LoadCache(file));
        // Quiet again before the next pass, which caches the meshes once more.
        GetCOREInterface()->SetQuietMode(true);
        EXPECT_EQ(object->CachedCount(), 4);
        ExpectPlayback({1, 10.0f, 0.5f, 1});
    }
}

TEST_F(LoadCacheSettingsTest, AnotherListStartsTheSettingsOverAndTheRollupShowsIt) {
    // The takes are cached first and the shots linked afterwards, so the file holds a list other
    // than the one on show when it is loaded.
    Link("take0001.fake");
    const std::wstring takes = SaveCacheOf("takes.kvc");
    Link("shot0001.fake");
    SetPlayback();
    GetCOREInterface()->SetQuietMode(false);
    EXPECT_TRUE(object->LoadCache(takes));
    GetCOREInterface()->SetQuietMode(true);
    EXPECT_EQ(object->Sequence().Count(), 3);
    ExpectPlayback({0, 0.0f, 1.0f, 3});
    // The end is the last index of the three files counted from 0, so 3 - 1 = 2.
    EXPECT_EQ(Block(*object).GetFloat(kParamPlaybackEnd, 0), 2.0f);
}

}  // namespace
