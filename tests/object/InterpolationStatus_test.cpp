// The blend's status line in the playback rollup.
#include <gtest/gtest.h>

#include <string>

#include "resources/ResourceStrings.h"
#include "tests/support/TestObject.h"
#include "tests/support/KorvaneTestAccess.h"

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
    using R = BlendResult;
    struct Case {
        int snap, enabled;
        bool interpolationOk;
        BlendResult lastBlend;
        int id;
        const wchar_t* text;
    };
    const wchar_t* disabled = L"Mesh-Interpolation disabled";
    const Case cases[] = {
        {1, 1, true, R::Blended, 52, disabled},
        {0, 0, true, R::Blended, 52, disabled},
        {1, 0, false, R::Blended, 52, disabled},
        {1, 1, true, R::NormalsPerCorner, 52, disabled},
        {0, 1, true, R::Blended, 107, L"Mesh-Interpolation OK"},
        {0, 1, false, R::Blended, 106, L"Mesh-Interpolation not possible"},
        {0, 1, false, R::Refused, 106, L"Mesh-Interpolation not possible"},
        {0, 1, true, R::NormalsPerCorner, 104, L"Mesh-Interpolation OK (normals per corner)"},
        {0, 1, true, R::NormalsRecomputed, 105, L"Mesh-Interpolation OK (normals recomputed)"},
    };
    for (const Case& c : cases) {
        obj->pblock2->SetValue(kParamPlaybackSnapFrames, 0, c.snap);
        obj->pblock2->SetValue(kParamEnabled, 0, c.enabled);
        Access::InterpolationOk(*obj) = c.interpolationOk;
        Access::LastBlend(*obj) = c.lastBlend;
        EXPECT_EQ(obj->InterpolationStatusText(), c.id) << c.snap << c.enabled << c.interpolationOk;
        EXPECT_EQ(std::wstring(GetString(c.id)), c.text);
    }
}

}  // namespace
