// The blend's status line in the playback rollup.
#include <gtest/gtest.h>

#include <string>

#include "resources/ResourceStrings.h"
#include "tests/support/TestObject.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::BlendResult;

namespace {

// No node takes the object here, so the fixture owns it: it is built after the base set-up and
// given back through DeleteThis before the base tear-down.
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
    // The rows show which setting outranks which. Snap on or enabled off gives 52 whatever the
    // blend did, so the fourth row hides its NormalsPerCorner. With both settings right, a blend
    // that was not possible gives 106, and for a good one lastBlend picks 107, 104 or 105.
    const Case cases[] = {
        {1, 1, true, R::Blended, 52, disabled},
        {0, 0, true, R::Blended, 52, disabled},
        {1, 0, false, R::Blended, 52, disabled},
        {1, 1, true, R::NormalsPerCorner, 52, disabled},
        {0, 1, true, R::Blended, 107, L"Mesh-Interpolation OK"},
        {0, 1, false, R::Blended, 106, L"Mesh-Interpolation not possible"},
        {0, 1, true, R::NormalsPerCorner, 104, L"Mesh-Interpolation OK (normals per corner)"},
        {0, 1, true, R::NormalsRecomputed, 105, L"Mesh-Interpolation OK (normals recomputed)"},
    };
    for (const Case& c : cases) {
        obj->pblock2->SetValue(kParamPlaybackSnapFrames, 0, c.snap);
        obj->pblock2->SetValue(kParamEnabled, 0, c.enabled);
        // Both results are written straight into the object, so no row needs meshes or a real
        // blend.
        Access::InterpolationOk(*obj) = c.interpolationOk;
        Access::LastBlend(*obj) = c.lastBlend;
        EXPECT_EQ(obj->InterpolationStatusText(), c.id) << c.snap << c.enabled << c.interpolationOk;
        EXPECT_EQ(std::wstring(GetString(c.id)), c.text);
    }
}

// A blend its meshes refused says which of its two reasons holds.
TEST_F(InterpolationStatusTest, ARefusedBlendSaysWhy) {
    struct Case {
        const char* name;
        int vertsB;
        DWORD lastCornerOfB;
        int id;
        const wchar_t* text;
    };
    // The first pair differs in both ways, 3 against 4 vertices and corners (0,1,2) against
    // (1,2,2), and the vertex count is the reason given. In the second pair (1,2,0) is the same
    // triangle begun at another corner, which still counts as a different face.
    const Case cases[] = {
        {"vertex counts differ", 4, 2, 73, L"Mesh-Interpolation not possible (vertex counts differ)"},
        {"faces differ", 3, 0, 74, L"Mesh-Interpolation not possible (faces differ)"},
    };
    obj->pblock2->SetValue(kParamPlaybackSnapFrames, 0, 0);
    obj->pblock2->SetValue(kParamEnabled, 0, 1);
    for (const Case& c : cases) {
        Mesh a, b;
        a.setNumVerts(3), b.setNumVerts(c.vertsB);
        a.setNumFaces(1), b.setNumFaces(1);
        a.faces[0].setVerts(0, 1, 2), b.faces[0].setVerts(1, 2, c.lastCornerOfB);
        ASSERT_FALSE(Access::Interpolate(*obj, a, b)) << c.name;
        // Interpolate has left its reason in the object. The test calls it directly, so it also
        // clears the flag itself before asking for the line.
        Access::InterpolationOk(*obj) = false;
        EXPECT_EQ(obj->InterpolationStatusText(), c.id) << c.name;
        EXPECT_EQ(std::wstring(GetString(c.id)), c.text) << c.name;
    }
}

}  // namespace
