// The object's rollup presenter: it follows the editing of the object, and without open rollups
// its refreshes do nothing.
#include <QGroupBox>

#include "object/RollupPresenter.h"
#include "tests/support/KorvaneTestAccess.h"
#include "tests/ui/UiTest.h"

using korvane::RollupPresenter;

namespace {

bool NoneOpen(const RollupPresenter& presenter) {
    for (RollupLink* link : presenter.Open())
        if (link) return false;
    return presenter.Playback() == nullptr;
}

TEST(RollupPresenter, WithoutAnEditPanelNothingIsOpenAndRefreshesDoNothing) {
    RollupPresenter presenter;
    presenter.FindOpen(nullptr);
    presenter.RefreshAll(0);
    presenter.RefreshStatus();
    presenter.RefreshFileButton();
    presenter.RefreshTooltips();
    presenter.RefreshMemoryDisplay();
    presenter.ShowPlaybackType(1);
    presenter.Restyle();
    presenter.RefreshAfterCreation(true, 0);
    EXPECT_TRUE(NoneOpen(presenter));
}

TEST_F(RollupTest, ThePresenterFollowsTheEditingOfTheObject) {
    AddImporter({L"fake"});
    MakeObject();
    RollupPresenter& presenter = Access::Rollups(*object);
    EXPECT_TRUE(NoneOpen(presenter));
    Edit();
    for (RollupLink* link : presenter.Open()) EXPECT_NE(link, nullptr);
    EXPECT_EQ(presenter.Playback(), presenter.Open()[2]);

    // What the presenter refreshes is what the rollup shows.
    auto* group = panel->GetMapWidget(Block(*object), kMapCache)->findChild<QGroupBox*>("groupCache");
    ASSERT_NE(group, nullptr);
    Access::Cache(*object).PutMesh(0, new Mesh());
    EXPECT_EQ(group->title(), " Mesh-Cache (empty) ");
    presenter.RefreshAll(0);
    EXPECT_EQ(group->title(), " Mesh-Cache (1 file cached) ");

    object->EndEditParams(GetCOREInterface(), 0, nullptr);
    EXPECT_TRUE(NoneOpen(presenter));
    presenter.RefreshAll(0);  // the rollups are gone: nothing is touched
    Access::Cache(*object).Clear();
}

}  // namespace
