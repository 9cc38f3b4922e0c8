// What the object keeps of each import through the real OBJ plug-in file: the reason of a failed
// one and the warnings of a doubtful one per sequence position, in its log and its state; a clean
// import and a new list clear them.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "tests/support/TestObject.h"
#include "verbose/Verbose.h"
#include "host/PluginLoader.h"
#include "host/Services.h"
#include "platform/Interrupter.h"
#include "platform/Text.h"
#include "tests/support/KorvaneTestAccess.h"
#include "tests/support/ScratchFolder.h"

using korvane::GetVerbose;

namespace {

namespace fs = std::filesystem;

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
const std::wstring kOutOfRange = L"line 3: face index 99999999 out of range (1 vertex)";
const std::wstring kCutShort = L"the last line has no line end: the file may be cut short";

class LogCapture : public IListenerStream {
public:
    void Write(const std::wstring& text) override {
        std::lock_guard lock(mutex);
        lines += text;
    }
    std::wstring Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::wstring lines;
};

class ImportReportsTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ASSERT_TRUE(plugins.LoadFile(std::string(KORVANE_PLUGIN_DIR) + "/obj.dli"));
        Write("f0001.obj", kTriangle);
        Write("f0002.obj", "v 0 0 0\n\nf 1 1 99999999\n");   // fails
        Write("f0003.obj", kTriangle + "v 1 1 0\nf 2 4 3");  // imports with a warning
        obj = new Korvane(false);
        GetCOREInterface()->GetScene().CreateObjectNode(obj, L"Korvane");
        log = new LogCapture();
        GetHostServices().SetListener(std::unique_ptr<IListenerStream>(log));
    }
    void TearDown() override {
        GetHostServices().SetListener(nullptr);
        GetVerbose().SetLevel(0);
        ObjectTest::TearDown();  // the scene deletes the object before the plug-in goes
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    std::wstring PathOf(const std::string& name) {
        return platform::Utf8ToWide((dir / name).string());
    }
    void Link(const std::string& name) {
        obj->pblock2->SetValue(kParamFilename, 0, PathOf(name).c_str());
    }
    void ShowFrame(int frame) {
        GetCOREInterface()->SetTime(frame * GetTicksPerFrame(), false);
        obj->ObjectValidity(frame * GetTicksPerFrame());
    }
    ImportReport At(int index) { return Access::State(*obj).LastImport(index); }

    ScratchFolder scratch;
    fs::path dir = scratch.Path();
    PluginLoader plugins;
    Korvane* obj = nullptr;
    LogCapture* log = nullptr;
};

TEST_F(ImportReportsTest, EachPositionKeepsWhatItsLastImportSaid) {
    GetVerbose().SetLevel(2);
    Link("f0001.obj");
    ASSERT_EQ(obj->Sequence().Count(), 3);
    for (int frame = 0; frame < 3; ++frame) ShowFrame(frame);

    EXPECT_EQ(At(0).error, L"");
    EXPECT_EQ(At(0).warnings, L"");
    EXPECT_EQ(At(1).error, kOutOfRange);
    EXPECT_EQ(At(1).warnings, L"");
    EXPECT_EQ(At(2).error, L"");
    EXPECT_EQ(At(2).warnings, kCutShort);
    EXPECT_EQ(At(7).error, L"");  // outside the list: nothing

    // The log names the node and the file, the failure at level 1, the warning at level 2.
    const std::wstring lines = log->Lines();
    const std::wstring path1 = obj->Sequence().PathAt(1).value_or(L"");
    const std::wstring path2 = obj->Sequence().PathAt(2).value_or(L"");
    EXPECT_NE(lines.find(L"Korvane001: " + path1 + L": " + kOutOfRange + L"\n"), std::wstring::npos)
        << lines;
    EXPECT_NE(lines.find(L"Korvane001: " + path2 + L": warning: " + kCutShort + L"\n"),
              std::wstring::npos)
        << lines;
    EXPECT_EQ(lines.find(L"f0001.obj"), std::wstring::npos) << lines;
}

TEST_F(ImportReportsTest, LevelOneLogsFailuresButNotWarnings) {
    GetVerbose().SetLevel(1);
    Link("f0001.obj");
    for (int frame = 0; frame < 3; ++frame) ShowFrame(frame);
    const std::wstring lines = log->Lines();
    EXPECT_NE(lines.find(kOutOfRange), std::wstring::npos) << lines;
    EXPECT_EQ(lines.find(L"warning"), std::wstring::npos) << lines;
    EXPECT_EQ(At(2).warnings, kCutShort);  // kept whatever the level
}

TEST_F(ImportReportsTest, ACleanImportClearsAndANewListForgets) {
    Link("f0001.obj");
    ShowFrame(1);
    ShowFrame(2);
    ASSERT_EQ(At(1).error, kOutOfRange);

    // The files mended on disk and imported again: their positions say nothing any more.
    Write("f0002.obj", kTriangle);
    Write("f0003.obj", kTriangle);
    ShowFrame(1);
    obj->ReloadCurrentFrame();
    EXPECT_EQ(At(1).error, L"");
    ShowFrame(2);
    obj->ReloadCurrentFrame();
    EXPECT_EQ(At(2).warnings, L"");

    // Broken again, then a new list: the old positions are forgotten before anything is imported.
    Write("f0002.obj", "v 0 0 0\n\nf 1 1 99999999\n");
    ShowFrame(1);
    obj->ReloadCurrentFrame();
    ASSERT_EQ(At(1).error, kOutOfRange);
    Write("g0001.obj", kTriangle);
    Write("g0002.obj", kTriangle);
    ShowFrame(0);
    Link("g0001.obj");
    ASSERT_EQ(obj->Sequence().Count(), 2);
    EXPECT_EQ(At(1).error, L"");
}

TEST_F(ImportReportsTest, CachingKeepsTheReasonsOfItsImports) {
    Link("f0001.obj");
    obj->CacheMeshes();  // quiet mode: the workers run while the call waits
    EXPECT_EQ(At(1).error, kOutOfRange);
    EXPECT_EQ(At(2).warnings, kCutShort);
    EXPECT_EQ(obj->CachedCount(), 2);  // the two that imported
}

TEST_F(ImportReportsTest, AFileNoImporterReadsHasItsReason) {
    Write("a.xyz", "nothing");
    Access::Sequence(*obj).SetList(PathOf("a.xyz"), {PathOf("a.xyz")});
    MaterialSet set;
    bool callerOwns = false;
    EXPECT_EQ(Access::ImportFile(*obj, 0, set, callerOwns), nullptr);
    EXPECT_EQ(At(0).error, L"no importer reads .xyz files");
}

// A cancelled import tells nothing new about the file: what its position said before stays, and
// the report says the import was cancelled.
TEST_F(ImportReportsTest, ACancelledImportKeepsTheLastWord) {
    Link("f0001.obj");
    ShowFrame(1);
    ASSERT_EQ(At(1).error, kOutOfRange);
    Write("f0002.obj", kTriangle);
    Access::Progress(*obj).RequestCancel();  // as the progress dialog's Cancel sets it
    obj->ReloadCurrentFrame();
    EXPECT_EQ(obj->mesh.getNumVerts(), 0);
    EXPECT_EQ(At(1).error, kOutOfRange);
    EXPECT_TRUE(At(1).cancelled);
    EXPECT_FALSE(Access::Progress(*obj).CancelRequested());
}

// A cancel at the host's stop (Esc) is recorded for the file asked for, until its next import.
TEST_F(ImportReportsTest, ACancelledImportSaysSoUntilTheNextImport) {
    struct Stop : platform::Interrupter {
        std::atomic<bool> raised{false};
        bool WasInterrupted() override { return raised; }
    } stop;
    GetHostServices().SetProgramStop(&stop);
    Link("f0001.obj");
    EXPECT_FALSE(At(0).cancelled);

    stop.raised = true;
    ShowFrame(2);
    EXPECT_TRUE(At(2).cancelled);
    EXPECT_EQ(At(2).error, L"");
    EXPECT_EQ(At(2).warnings, L"");
    EXPECT_FALSE(At(0).cancelled);  // only the file asked for

    stop.raised = false;
    obj->ReloadCurrentFrame();
    EXPECT_FALSE(At(2).cancelled);
    EXPECT_EQ(At(2).warnings, kCutShort);
    GetHostServices().SetProgramStop(nullptr);
}

}  // namespace
