// A script's progress in the host's progress window: what the window is told, and what
// progressUpdate answers once the user asked to stop.
#include "host/ProgressDialogService.h"
#include "host/script/scene/ScriptProgress.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// A window of the host's that writes down what it is told.
class RecordedWindow : public WindowlessProgressDialog {
public:
    // The log is the service's string, so a window has to be destroyed before the service that
    // opened it.
    explicit RecordedWindow(std::string& log_) : log(log_) {}
    // Closing is recorded from the destructor, which places it in the log at the moment the owner
    // lets go of the window.
    ~RecordedWindow() override { log += "closed\n"; }
    void SetText(int id, const std::wstring& text) override {
        // Texts for other controls are dropped, so the expected logs hold titles and percentages
        // alone.
        if (id == IDC_PROGRESS_TITLE || id == IDC_PROGRESS_PERCENT) log += platform::WideToUtf8(text) + "\n";
    }
    // The fraction runs from 0 to 1 and is written as a whole percentage: 0.5 becomes "bar 50".
    void SetBarPosition(float fraction) override { log += "bar " + std::to_string(int(fraction * 100)) + "\n"; }

private:
    std::string& log;
};

// Opens recorded windows and keeps what a test needs to act as the user: the cancel handler and
// the window last shown. The log belongs to the service and runs on across windows, so it shows
// the order in which one closes and the next opens.
class RecordingService : public IProgressDialogService {
public:
    int RunModal(const ProgressDialogHandlers&) override { return 0; }
    std::unique_ptr<IProgressDialog> OpenModeless(const ProgressDialogHandlers& handlers) override {
        // Written before the window is built, so it precedes whatever the window itself records.
        log += "opened\n";
        cancel = handlers.cancel;
        auto window = OpenWindowlessModeless<RecordedWindow>(handlers, log);
        // A plain pointer without ownership: the window goes to the caller, and this pointer is
        // valid only until the caller destroys it.
        shown = window.get();
        return window;
    }
    bool HasStatusPanel() override { return false; }
    bool StatusPanelProgressBarVisible() override { return false; }
    bool HostIsForeground() override { return true; }

    std::string log;
    std::function<void(IProgressDialog&)> cancel;
    IProgressDialog* shown = nullptr;
};

// A stop request that is raised from the start and stays raised.
class RaisedStop : public platform::Interrupter {
public:
    bool WasInterrupted() override { return true; }
};

class ScriptProgressTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        auto recording = std::make_unique<RecordingService>();
        // The pointer is taken before the move, since the host owns the service afterwards.
        service = recording.get();
        SetProgressDialogService(std::move(recording));
    }
    void TearDown() override {
        // Closing comes first: a window still open writes "closed" into the service's log, so the
        // service must still exist.
        mxs::EndScriptProgress();
        SetProgressDialogService(nullptr);
        // A test may have installed a stop object that was local to its body, so the host must not
        // keep its address.
        GetHostServices().SetProgramStop(nullptr);
        ScriptTest::TearDown();
    }
    RecordingService* service = nullptr;
};

struct ProgressCase {
    const char* name;
    const char* script;
    const char* output;
    const char* window;  // what the window was told, in order
};

// Makes a failing case show up by its name instead of as raw bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

// A start records the title, "0%" and "bar 0" in that order; an update records the bar before the
// percentage. Held values follow the same path, so -5 gives "bar 0" and "0%" and 250 gives "bar
// 100" and "100%".
const ProgressCase kProgress[] = {
    {"StartUpdateEnd", "print (progressStart \"baking\")\nprint (progressUpdate 50)\nprogressUpdate 100.0\nprogressEnd()",
     "true\ntrue\n", "opened\nbaking\n0%\nbar 0\nbar 50\n50%\nbar 100\n100%\nclosed\n"},
    {"PercentBeyondTheEndsIsHeldAtThem", "progressStart \"a\"\nprogressUpdate -5\nprogressUpdate 250\nprogressEnd()", "",
     "opened\na\n0%\nbar 0\nbar 0\n0%\nbar 100\n100%\nclosed\n"},
    {"ASecondStartReplacesTheFirst", "progressStart \"a\"\nprogressStart \"b\"\nprogressEnd()", "",
     "opened\na\n0%\nbar 0\nclosed\nopened\nb\n0%\nbar 0\nclosed\n"},
    {"UpdateWithoutStartShowsNothing", "print (progressUpdate 10)\nprogressEnd()", "true\n", ""},
    {"PercentOfAString", "progressStart \"a\"\nprogressUpdate \"half\"",
     "-- Runtime error: Unable to convert: \"half\" to type: Number\n--  In line 2: progressUpdate \"half\"\n",
     "opened\na\n0%\nbar 0\n"},
    {"PercentOfInfinity", "progressUpdate (\"inf\" as float)",
     "-- Runtime error: progressUpdate: not a finite number: inf\n--  In line 1: progressUpdate (\"inf\" as float)\n", ""},
    {"TitleOfANumber", "progressStart 3", "-- Runtime error: Unable to convert: 3 to type: String\n--  In line 1: progressStart 3\n",
     ""},
};

class ScriptProgressCase : public ScriptProgressTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ScriptProgressCase, TellsTheHostsWindow) {
    const ProgressCase& c = GetParam();
    EXPECT_EQ(Run(c.script), c.output);
    // The log is read before TearDown, so a window left open by a failing script has no "closed"
    // line in its row.
    EXPECT_EQ(service->log, c.window);
}

// The case's name becomes part of the test's name, so names have to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ScriptProgressCase, ::testing::ValuesIn(kProgress),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

// Ctrl-C on the command line is the program's stop request.
TEST_F(ScriptProgressTest, UpdateAnswersFalseOnceTheProgramIsAskedToStop) {
    RaisedStop stop;
    EXPECT_EQ(Run("progressStart \"a\"\nprint (progressUpdate 10)\n"), "true\n");
    GetHostServices().SetProgramStop(&stop);
    // The progress begun in the first run is still there for the second. The last update comes
    // after progressEnd and is still false, because the request is the program's and does not end
    // with the window.
    EXPECT_EQ(Run("print (progressUpdate 20)\nprogressEnd()\nprint (progressUpdate 30)"), "false\nfalse\n");
}

TEST_F(ScriptProgressTest, UpdateAnswersFalseAfterTheWindowsCancelUntilTheNextStart) {
    EXPECT_EQ(Run("progressStart \"a\"\nprint (progressUpdate 10)"), "true\n");
    // Calls the handler the host supplied, with the window it opened, as a press of the cancel
    // button would. The answer stays false in the next run, and a new progressStart clears it.
    service->cancel(*service->shown);
    EXPECT_EQ(Run("print (progressUpdate 20)"), "false\n");
    EXPECT_EQ(Run("progressStart \"b\"\nprint (progressUpdate 30)"), "true\n");
}

TEST_F(ScriptProgressTest, TheWindowAFailedScriptLeftOpenClosesWhenItsRunEnds) {
    EXPECT_EQ(Run("progressStart \"a\"\nx = 1 / 0"),
              "-- Runtime error: Divide by zero\n--  In line 2: x = 1 / 0\n");
    // A failed run does not close the window by itself; this call does, and the log then ends in
    // "closed".
    mxs::EndScriptProgress();
    EXPECT_EQ(service->log, "opened\na\n0%\nbar 0\nclosed\n");
}

}  // namespace
