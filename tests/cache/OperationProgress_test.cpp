// What the progress dialog shows for each mode and counter.
#include "object/CacheOperations.h"
#include "object/OperationProgress.h"
#include "tests/cache/CacheTestSupport.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::CacheOperations;
using korvane::FindVisibleProgressBar;
using korvane::kBarColorImport;
using korvane::OperationProgress;
using korvane::ProgressMode;

namespace {

// Checks the texts, bar positions and visibility that a progress object sends to its dialog. The
// fixture attaches a recording dialog to the progress of a real object; a test then sets the mode
// and counters, calls Update and reads back what arrived. In the cache modes the numbers come from
// counters and the percent passed to Update is ignored, while Import mode shows that percent and
// no count. One test replaces the object with a count source of its own.
class ProgressTest : public CacheTest {
protected:
    // The base must run first, as it installs the services and the listener; the 100 listed files
    // are the total that the Caching row expects.
    void SetUp() override {
        CacheTest::SetUp();
        ListObject(100);
        Access::Progress(*object).Attach(&dialog);
    }
    // Detaching needs the object, which the base TearDown deletes, so it comes first.
    void TearDown() override {
        Access::Progress(*object).Attach(nullptr);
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
        Access::Progress(*object).Update(row.percent);
        EXPECT_EQ(dialog.Last(IDC_PROGRESS_PERCENT), row.text);
        EXPECT_FLOAT_EQ(dialog.positions.back(), row.fraction);
    }
    // Import mode writes no count at all, not even an empty one.
    EXPECT_TRUE(dialog.Texts(IDC_PROGRESS_COUNT).empty());
}

TEST_F(ProgressTest, CacheModesFollowTheirCounters) {
    for (int i = 0; i < 31; ++i) Access::Cache(*object).PutMesh(i, MakeMesh(3));
    CacheOperations::OperationInterrupter interrupter(Access::CacheOps(*object), L"Cancel Caching");
    // What the cache-file reader or writer last counted: records done of the file's total.
    const struct {
        ProgressMode mode;
        int32_t done, total;
        const wchar_t* count;
        // Caching ignores the reported 5 of 20 and shows the 31 cached meshes of the 100 listed.
        // Loading takes both reported numbers: 5 / 20 is 25%. Saving takes the reported 3 but the
        // cache's 31 as total: 3 / 31 is 9.67%, cut to 9%.
        const wchar_t* percent;
    } rows[] = {{ProgressMode::Caching, 5, 20, L"31 of 100", L"31%"},
                {ProgressMode::LoadingCache, 5, 20, L"5 of 20", L"25%"},
                {ProgressMode::SavingCache, 3, 20, L"3 of 31", L"9%"}};
    for (const auto& row : rows) {
        Access::Progress(*object).SetMode(row.mode);
        interrupter.Progress(row.done, row.total);
        Access::Progress(*object).Update(80);  // the importer's percent is ignored
        EXPECT_EQ(dialog.Last(IDC_PROGRESS_COUNT), row.count);
        EXPECT_EQ(dialog.Last(IDC_PROGRESS_PERCENT), row.percent);
    }
    Access::Progress(*object).SetMode(ProgressMode::Import);
}

TEST_F(ProgressTest, CancelShowsTheThreadsLeft) {
    Access::Progress(*object).SetMode(ProgressMode::Caching);
    // No worker runs here; the test sets the counter that a caching run would keep.
    Access::CachingThreads(*object) = 3;
    Access::Progress(*object).RequestCancel();
    Access::Progress(*object).Update(-1);
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_CANCELING), L"canceling 3 threads...");
    EXPECT_FALSE(dialog.shown[IDC_PROGRESS_CANCEL]);
    EXPECT_TRUE(dialog.shown[IDC_PROGRESS_CANCELING]);
    // The number is read again at each Update, so the text follows workers as they leave.
    Access::CachingThreads(*object) = 2;
    Access::Progress(*object).Update(-1);
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_CANCELING), L"canceling 2 threads...");
    // Import mode has no workers to wait for, so the text drops the number even though the counter
    // still holds 2.
    Access::Progress(*object).SetMode(ProgressMode::Import);
    Access::Progress(*object).Update(10);
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_CANCELING), L"canceling...");
    Access::Progress(*object).ClearCancel();
}

TEST_F(ProgressTest, NothingWithoutADialog) {
    Access::Progress(*object).Attach(nullptr);
    Access::Progress(*object).Update(50);
    EXPECT_TRUE(dialog.positions.empty());
}

TEST_F(ProgressTest, ModelessDialogAroundOneImport) {
    // The fixture's dialog is taken off so that the one found below can only come from
    // OpenImportWindow.
    Access::Progress(*object).Attach(nullptr);
    Access::Progress(*object).OpenImportWindow();
    ASSERT_NE(Access::Progress(*object).Dialog(), nullptr);
    // The cast holds because RecordingProgressService::OpenModeless makes a RecordingDialog. It
    // must not be used after CloseImportWindow.
    auto* shown = static_cast<RecordingDialog*>(Access::Progress(*object).Dialog());
    EXPECT_EQ(shown->Last(IDC_PROGRESS_TITLE), L"Loading file...");
    EXPECT_EQ(shown->color, kBarColorImport);
    EXPECT_FALSE(shown->shown[IDC_PROGRESS_CANCEL]);
    EXPECT_FALSE(shown->shown[IDC_PROGRESS_COUNT]);
    Access::Progress(*object).Update(42);
    EXPECT_EQ(shown->Last(IDC_PROGRESS_PERCENT), L"42%");
    Access::Progress(*object).CloseImportWindow();
    EXPECT_EQ(Access::Progress(*object).Dialog(), nullptr);
    EXPECT_EQ(progress->modelessOpens, 1);
}

// The progress on its own, counted by a source of its own: no object behind it.
TEST(OperationProgress, ShowsWhatItsCountSourceSaysForTheModeItIsIn) {
    static int instance = 0;
    SetResourceInstance(&instance);  // the canceling text is a resource string
    OperationProgress::Counts counts;
    counts.done = 7;
    counts.total = 28;
    counts.threads = 2;
    std::vector<ProgressMode> asked;
    OperationProgress progress([&](ProgressMode mode) {
        asked.push_back(mode);
        return counts;
    });
    RecordingDialog dialog;
    progress.Update(50);  // no dialog: nothing is asked
    EXPECT_TRUE(asked.empty());
    progress.Attach(&dialog);
    progress.SetMode(ProgressMode::LoadingCache);
    progress.Update(-1);
    // One Update asks exactly once, for the current mode; Attach and SetMode ask nothing.
    EXPECT_EQ(asked, std::vector<ProgressMode>{ProgressMode::LoadingCache});
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_COUNT), L"7 of 28");
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_PERCENT), L"25%");
    progress.RequestCancel();
    progress.Update(-1);
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_CANCELING), L"canceling 2 threads...");
    progress.SetMode(ProgressMode::Import);  // an import's percent, no count
    progress.Update(40);
    // Still the two cache-mode updates: the one in Import mode did not ask the source.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(dialog.Last(IDC_PROGRESS_PERCENT), L"40%");
    // dialog is declared after progress and so destroyed before it; detaching leaves no pointer to
    // a dead dialog.
    progress.Attach(nullptr);
}

TEST_F(ProgressTest, HostProgressBarIsAskedOfTheFace) {
    EXPECT_FALSE(FindVisibleProgressBar());
    // The recording service's own answer decides, even though its HasStatusPanel stays false.
    progress->barVisible = true;
    EXPECT_TRUE(FindVisibleProgressBar());
}

}  // namespace
