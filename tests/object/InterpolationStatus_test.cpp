// The blend's status line in the playback rollup.
#include <gtest/gtest.h>

#include <string>

#include "resources/ResourceStrings.h"
#include "tests/object/TestObject.h"

namespace {

class InterpolationStatusTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        obj = new Korvane(false);
    }
    void TearDown() override {
        obj->DeleteThis();
        ObjectTest::TearDown();
    }
    Korvane* obj = nullptr;
};

TEST_F(InterpolationStatusTest, FollowsSnapEnabledAndTheLastBlend) {
    struct Case {
        int snap, enabled;
        bool interpolationOk;
        int id;
    };
    const Case cases[] = {
        {1, 1, true, 52}, {0, 0, true, 52}, {1, 0, false, 52}, {0, 1, true, 107}, {0, 1, false, 106},
    };
    for (const Case& c : cases) {
        obj->pblock2->SetValue(kParamPlaybackSnapFrames, 0, c.snap);
        obj->pblock2->SetValue(kParamEnabled, 0, c.enabled);
        obj->interpolationOk = c.interpolationOk;
        EXPECT_EQ(obj->InterpolationStatusText(), c.id) << c.snap << c.enabled << c.interpolationOk;
        EXPECT_EQ(std::wstring(GetString(c.id)),
                  c.id == 52 ? L"Mesh-Interpolation disabled"
                             : c.id == 107 ? L"Mesh-Interpolation OK" : L"Mesh-Interpolation not possible");
    }
}

}  // namespace
