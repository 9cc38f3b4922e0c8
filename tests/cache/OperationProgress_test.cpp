// What the progress dialog shows for each mode and counter.
#include "object/CacheFileProgressCB.h"
#include "object/OperationProgress.h"
#include "tests/cache/CacheTestSupport.h"
#include "tests/support/KorvaneTestAccess.h"

namespace {

// Puts a dialog owned by the fixture into the object, so that UpdateProgress writes where the
// tests can read. TearDown takes the pointer out again before the base class cleans up, because
// the object must not keep a pointer to a member of the fixture.
class ProgressTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        // The 100 listed files are the total that caching mode shows as "of 100".
        ListObject(100);
        Access::ProgressDialog(*object) = &dialog;
    }
    void TearDown() override {
        Access::ProgressDialog(*object) = nullptr;
        CacheTest::TearDown();
    }
    RecordingDialog dialog;
};

TEST_F(ProgressTest, ImportPercentIsClamped) {
    const struct {
        int percent;
        const wchar_t* text;
        float fraction;
    } rows[] = {{250, L"100%", 1.0f}, {-1, L"0%", 0.0f}, {37, L"37%", 0.37f}, {100, L"100%", 1.0f}};
    for (const auto& row : rows) {
        // The text and the bar position come from the same clamped value: 250 becomes 100 and 1.0,
        // -1 becomes 0 and 0.0.
        UpdateProgress(*object, row.percent);
        EXPECT_EQ(dialog.Last(IDC_PROGRESS_PERCENT), row.text);
        EXPECT_FLOAT_EQ(dialog.positions.back(), row.fraction);
    }
    EXPECT_TRUE(dialog.Texts(IDC_PROGRESS_COUNT).empty());
}

TEST_F(ProgressTest, CacheModesFollowTheirCounters) {
    // The 31 meshes feed two of the modes. Caching shows them as the part done, 31 of 100 files,
    // and SavingCache shows them as the total.
    for (int i = 0; i < 31; ++i) Access::Cache(*object).PutMesh(i, MakeMesh(3));
    CacheFileProgressCB fileProgress(*object, L"Cancel Caching");
    // What the cache-file reader or writer last counted: records done of the file's total.
    const struct {
        ProgressMode mode;
        int32_t done, total;
        const wchar_t* count;
        const wchar_t* percent;
    } rows[] = {{ProgressMode::Caching, 5, 20, L"31 of 100", L"31%"},
                {ProgressMode::LoadingCache, 5, 20, L"5 of 20", L"25%"},
                {ProgressMode::SavingCache, 3, 20, L"3 of 31", L"9%"}};
    for (const auto& row : rows) {
        Access::Mode(*object) = row.mode;
        // The same kind of count reads differently by mode. LoadingCache uses both numbers, 5 of
        // 20 or 25%. SavingCache takes 3 but sets it against the 31 cached meshes instead of 20,
        // and 9.67 is cut to 9%. Caching ignores both.
        fileProgress.Count(row.done, row.total);
        UpdateProgress(*object, 80);  // the importer's percent is ignored
        EXPECT_EQ(dialog.Last(IDC_PROGRESS_COUNT), row.count);
        EXPECT_EQ(dialog.Last(IDC_PROGRESS_PERCENT), row.percent);
    }
    Access::Mode(*object) = ProgressMode::Import;
}

TEST_F(ProgressTest, CancelShowsTheThreadsLeft) {
    Access::Mode(*object) = ProgressMode::Caching;
    Access::CachingThreads(*object) = 3;
    Access::CancelRequested(*object) = true;
    // Once a cancel is requested, an update hides the cancel button and shows the canceling text
    // in its place.
    UpdateProgress(*object, -1);
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_CANCELING), L"canceling 3 threads...");
    EXPECT_FALSE(dialog.shown[IDC_PROGRESS_CANCEL]);
    EXPECT_TRUE(dialog.shown[IDC_PROGRESS_CANCELING]);
    Access::CachingThreads(*object) = 2;
    UpdateProgress(*object, -1);
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_CANCELING), L"canceling 2 threads...");
    // The thread count appears only in caching mode. CachingThreads is still 2 here, yet an import
    // shows the plain text.
    Access::Mode(*object) = ProgressMode::Import;
    UpdateProgress(*object, 10);
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_CANCELING), L"canceling...");
    Access::CancelRequested(*object) = false;
}

TEST_F(ProgressTest, NothingWithoutADialog) {
    // The fixture's dialog still exists but the object no longer points to it, so an empty record
    // shows that the update reached no dialog.
    Access::ProgressDialog(*object) = nullptr;
    UpdateProgress(*object, 50);
    EXPECT_TRUE(dialog.positions.empty());
}

TEST_F(ProgressTest, ModelessDialogAroundOneImport) {
    // The fixture's dialog is taken out first, so the pointer checked below can only come from
    // ShowProgressDialog.
    Access::ProgressDialog(*object) = nullptr;
    Access::ImportDialogShown(*object) = true;
    ShowProgressDialog(*object);
    ASSERT_NE(Access::ProgressDialog(*object), nullptr);
    // The cast holds only while the test's progress service creates RecordingDialog objects.
    auto* shown = static_cast<RecordingDialog*>(Access::ProgressDialog(*object));
    EXPECT_EQ(shown->Last(IDC_PROGRESS_TITLE), L"Loading file...");
    EXPECT_EQ(shown->color, kBarColorImport);
    EXPECT_FALSE(shown->shown[IDC_PROGRESS_CANCEL]);
    EXPECT_FALSE(shown->shown[IDC_PROGRESS_COUNT]);
    object->ShowImportProgress(42);
    EXPECT_EQ(shown->Last(IDC_PROGRESS_PERCENT), L"42%");
    // Ending clears the object's pointer, so shown is read only before this call.
    object->EndProgressDialog();
    Access::ImportDialogShown(*object) = false;
    EXPECT_EQ(Access::ProgressDialog(*object), nullptr);
    EXPECT_EQ(progress->modelessOpens, 1);
}

TEST_F(ProgressTest, HostProgressBarIsAskedOfTheFace) {
    EXPECT_FALSE(FindVisibleProgressBar());
    progress->barVisible = true;
    EXPECT_TRUE(FindVisibleProgressBar());
}

}  // namespace
