// The object's published functions and its action, through scripts and through the dispatch.
#include <filesystem>

#include "host/ClassDirectory.h"
#include "host/ObjectCreation.h"
#include "host/ViewExp.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// KorvaneMixin looks the interface up by this ID, and the descriptor test further down compares it
// with both GetID() and the descriptor's own ID field.
constexpr Interface_ID kKorvaneInterfaceId(0x5f902e45, 0x3bd4564d);

// The mixin of the object in node Korvane001.
FPInterface* KorvaneMixin() {
    // A script has to create the object first. The scene starts empty in each test, so the first
    // Korvane is named Korvane001. Without the node or its object the result is null, which
    // callers assert on before they use the pointer.
    INode* node = GetCOREInterface()->GetINodeByName(L"Korvane001");
    if (!node || !node->GetObjectRef()) return nullptr;
    // The cast is not checked at run time; it relies on this ID belonging to an interface that
    // really is an FPInterface.
    return static_cast<FPInterface*>(node->GetObjectRef()->GetInterface(kKorvaneInterfaceId));
}

// With no filename set the count is 0, and the current file prints as undefined rather than as an
// empty string.
TEST_F(ScriptTest, NumSequenceFilesIsZeroWithoutAFile) {
    EXPECT_EQ(Run("k = Korvane()\nprint (k.fn.GetNumSequenceFiles())\nprint (k.fn.GetCurrentFile())\n"),
              "0\nundefined\n");
}

TEST_F(ScriptTest, CacheSizeIsZeroAfterClearCache) {
    WriteSequence(1, 3);
    EXPECT_EQ(Run("k = Korvane filename:\"" + Shot(1) + "\" freeMem:0\n"
                  "k.fn.CacheMeshes()\n"
                  "print (k.fn.GetCacheSize())\n"
                  "k.fn.ClearCache()\n"
                  "print (k.fn.GetCacheSize())\n"),
              "3\n0\n");
}

// Ten frames per file without snapping: frame 46 is file 4 with fraction 0.6, frame 44 fraction 0.4.
TEST_F(ScriptTest, CurrentFileFollowsTheBlendFraction) {
    // Numbering starts at 0 so that a file's number equals its index in the sequence. Six files
    // reach up to shot0005, which frames 45 and 46 need.
    WriteSequence(0, 6);
    struct Case {
        int frame;
        int file;
    };
    // Frame 45 is the tie, 45 * 0.1 = 4.5, and goes to the later file; frame 40 lands on file 4
    // with no fraction.
    for (const Case c : {Case{46, 5}, Case{44, 4}, Case{40, 4}, Case{45, 5}}) {
        SCOPED_TRACE(c.frame);
        // The object is deleted at the end of the script so that the next case does not run beside
        // the previous one's object.
        EXPECT_EQ(Run("k = Korvane filename:\"" + Shot(0) + "\" playbackRate:0.1 playbackSnapFrames:false\n"
                      "sliderTime = " + std::to_string(c.frame) + "\n"
                      "print (k.fn.GetCurrentFile())\n"
                      "delete k\n"),
                  PrintedShot(c.file) + "\n");
    }
}

TEST_F(ScriptTest, CurrentFileIsUndefinedWithEnabledOff) {
    // The files are shot0001 to shot0004, so frame 2 shows the third of them, shot0003.
    WriteSequence(1, 4);
    EXPECT_EQ(Run("k = Korvane filename:\"" + Shot(1) + "\"\n"
                  "sliderTime = 2\n"
                  "print (k.fn.GetCurrentFile())\n"
                  "k.enabled = off\n"
                  "print (k.fn.GetCurrentFile())\n"),
              PrintedShot(3) + "\nundefined\n");
}

TEST_F(ScriptTest, ReloadAfterFilesWereAddedGrowsTheCount) {
    WriteSequence(1, 3);
    // The files must be on disk before the object is given its name, as the first count of 3 comes
    // from them.
    EXPECT_EQ(Run("k = Korvane filename:\"" + Shot(1) + "\"\nprint (k.fn.GetNumSequenceFiles())\n"), "3\n");
    WriteSequence(4, 2);
    // Run makes a fresh interpreter each time, so the second script finds the object again by its
    // node name. The count stays 3 although shot0004 and shot0005 now exist, and becomes 5 once
    // Reload has run.
    EXPECT_EQ(Run("k = $Korvane001\nprint (k.fn.GetNumSequenceFiles())\nk.fn.Reload()\n"
                  "print (k.fn.GetNumSequenceFiles())\n"),
              "3\n5\n");
}

TEST_F(ScriptTest, VerboseWithALevelLogsLaterCacheOperations) {
    WriteSequence(1, 2);
    // SetUp turned quiet mode on. It goes off here, before the scripts whose logging is compared.
    GetCOREInterface()->SetQuietMode(false);
    const std::string cache = folder.Path() + "/a.kvc";
    // At level 0 neither CacheMeshes nor SaveCache writes a line. SaveCache runs outside the quiet
    // block, so its silence comes from the level and not from the script's quiet context.
    const std::string silent = Run("k = Korvane filename:\"" + Shot(1) + "\" freeMem:0\n"
                                   "k.fn.Verbose 0\nquiet on (k.fn.CacheMeshes())\n"
                                   "k.fn.SaveCache \"" + cache + "\"\n");
    EXPECT_EQ(silent, "");
    // The same save is repeated with level 1, so the level is what makes the difference. The two
    // meshes are still cached from the first script; nothing caches them again here.
    const std::string logged = Run("k = $Korvane001\nk.fn.Verbose 1\nk.fn.SaveCache \"" + cache + "\"\n"
                                   "k.fn.Verbose 0\n");
    // The lines are searched for instead of comparing the whole output, so further log lines do
    // not break the test.
    EXPECT_NE(logged.find("Korvane001: Saving Cache...\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Korvane001:    2 cached meshes\n"), std::string::npos) << logged;
}

// A script gets the language's count error; the dispatch itself, called without the argument,
// raises the host array's exception.
TEST_F(ScriptTest, MissingArgumentIsACountErrorAndTheDispatchRaisesTheHostArrayException) {
    // The error ends the script at its second line, so the last print writes nothing and Run
    // leaves lastOk false.
    EXPECT_EQ(Run("k = Korvane()\nk.fn.LoadCache()\nprint \"not reached\"\n"),
              "-- Runtime error: Argument count error: LoadCache wanted 1, got 0\n"
              "--  In line 2: k.fn.LoadCache()\n");
    EXPECT_FALSE(lastOk);

    // The object outlives the interpreter that created it: the node stays in the scene until
    // TearDown resets it.
    FPInterface* fn = KorvaneMixin();
    ASSERT_NE(fn, nullptr);
    // These are LoadCache, SaveCache and Verbose, the three functions that take a parameter. The
    // IDs are positions in the function table, so reordering that table means changing them here.
    for (FunctionID id : {6, 7, 8}) {
        FPValue result;
        // An empty list is passed rather than a null pointer, so reading argument 0 goes through
        // the host array's bounds check.
        FPParams none;
        try {
            fn->Invoke(id, 0, result, &none);
            ADD_FAILURE() << "function " << id << " ran without its argument";
        } catch (const MaxSDK::ArrayIndexOutOfBounds& e) {
            EXPECT_STREQ(e.what(), "Argument index out of bounds, passed into a MaxSDK::Array::operator[]");
        }
    }
}

TEST_F(ScriptTest, UnknownFunctionIdReportsNoSuchFunction) {
    Run("k = Korvane()\n");
    FPInterface* fn = KorvaneMixin();
    ASSERT_NE(fn, nullptr);
    // The table holds IDs 0 to 8. 9 is the first one past it, 100 is far past it and -1 lies below
    // it.
    for (FunctionID id : {9, 100, -1}) {
        FPValue result;
        EXPECT_EQ(fn->Invoke(id, 0, result, nullptr), FPS_NO_SUCH_FUNCTION) << id;
    }
    FPInterfaceDesc* actions = GetStaticInterface(L"KorvaneAction");
    ASSERT_NE(actions, nullptr);
    FPValue result;
    // The action interface has the single action 0, which makes 1 unknown.
    EXPECT_EQ(actions->Invoke(1, 0, result, nullptr), FPS_NO_SUCH_FUNCTION);
    // The scene still holds just the object the script made, so the refused action created
    // nothing.
    EXPECT_EQ(GetCOREInterface()->GetScene().AllNodes().size(), 1u);
}

TEST_F(ScriptTest, InterfaceDescriptorsListTheFunctionsInTableOrder) {
    Run("k = Korvane()\n");
    FPInterface* fn = KorvaneMixin();
    ASSERT_NE(fn, nullptr);
    FPInterfaceDesc* desc = fn->GetDesc();
    EXPECT_EQ(desc->ID, kKorvaneInterfaceId);
    EXPECT_EQ(fn->GetID(), kKorvaneInterfaceId);
    EXPECT_EQ(desc->internalName, L"fn");
    EXPECT_EQ(desc->flags, FP_MIXIN);
    EXPECT_EQ(desc->descriptionId, 0);
    // Two pointers are compared: the interface has to refer to the very class descriptor that the
    // class directory finds, not to another one with the same IDs.
    EXPECT_EQ(static_cast<ClassDesc*>(desc->cd),
              GetClassDirectory().FindClass(GEOMOBJECT_CLASS_ID, Class_ID(0x6b5f2fd9, 0x2ef61c03)));
    // What one published function should look like. A row's position in the table is also the
    // function ID expected for it.
    struct Row {
        const wchar_t* name;
        int result;
        int paramType;  // TYPE_VOID: no parameter
        const wchar_t* param;
    };
    const Row rows[] = {
        {L"GetCurrentFile", TYPE_FILENAME, TYPE_VOID, L""}, {L"Reload", TYPE_VOID, TYPE_VOID, L""},
        {L"CacheMeshes", TYPE_VOID, TYPE_VOID, L""},        {L"ClearCache", TYPE_VOID, TYPE_VOID, L""},
        {L"GetNumSequenceFiles", TYPE_INT, TYPE_VOID, L""}, {L"GetCacheSize", TYPE_INT, TYPE_VOID, L""},
        {L"LoadCache", TYPE_BOOL, TYPE_FILENAME, L"filename"},
        {L"SaveCache", TYPE_BOOL, TYPE_FILENAME, L"filename"},
        {L"Verbose", TYPE_VOID, TYPE_INT, L"level"},
    };
    // The loop indexes the descriptor's functions by row, so a different count has to stop the
    // test here.
    ASSERT_EQ(desc->functions.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const FPFunctionDef& f = desc->functions[i];
        EXPECT_EQ(f.id, static_cast<FunctionID>(i));
        EXPECT_EQ(f.internalName, rows[i].name);
        EXPECT_EQ(f.resultType, rows[i].result);
        EXPECT_EQ(f.descriptionId, 0);
        EXPECT_EQ(f.flags, 0);
        // A row with TYPE_VOID expects no parameter at all; each other row expects exactly one.
        ASSERT_EQ(f.params.size(), rows[i].paramType == TYPE_VOID ? 0u : 1u);
        if (!f.params.empty()) {
            EXPECT_EQ(f.params[0].type, rows[i].paramType);
            EXPECT_EQ(f.params[0].internalName, rows[i].param);
        }
    }

    // The name is written in lower case on purpose: the lookup finds the interface that another
    // test asks for as KorvaneAction.
    FPInterfaceDesc* actions = GetStaticInterface(L"korvaneaction");
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->ID, Interface_ID(0x73886e67, 0x2cb27fce));
    EXPECT_EQ(actions->flags, FP_ACTIONS);
    EXPECT_EQ(actions->descriptionId, 1100);
    EXPECT_EQ(actions->actionContext, 0);
    ASSERT_EQ(actions->actions.size(), 1u);
    EXPECT_EQ(actions->actions[0].id, 0);
    EXPECT_EQ(actions->actions[0].internalName, L"create");
    EXPECT_EQ(actions->actions[0].descriptionId, 3);
    EXPECT_EQ(actions->actions[0].flags, 0);
}

// Counts the clicks the creation asks for; the command line's one click at the origin.
class CountingClicks : public ICreationClickSource {
public:
    // The counter belongs to the test and is held by reference, because the click source is handed
    // over to the host and the count is read after it has been taken out again.
    explicit CountingClicks(int& counter) : count(counter) {}
    bool NextClick(CreationClick& click) override {
        // Refused requests are counted too. The first call sees 0 and delivers a click; a second
        // would see 1, return false and leave the counter at 2. A count of 1 thus shows that
        // creation asked once.
        if (count++ > 0) return false;
        // The click carries the address of this object's view, so it must not be used after the
        // click source is gone.
        click = {&view, MOUSE_POINT, IPoint2(0, 0), 0};
        return true;
    }

private:
    int& count;
    ViewExp view;
};

// Passing false makes SetUp drop the OBJ importer, while the Korvane plug-in itself stays loaded.
class NoImporterScriptTest : public ScriptTest {
protected:
    NoImporterScriptTest() : ScriptTest(false) {}
};

TEST_F(NoImporterScriptTest, CreateActionAbortsAtTheFirstClick) {
    int clicks = 0;
    SetCreationClickSource(std::make_unique<CountingClicks>(clicks));
    // The action still answers true although creation stopped and left no object in the scene.
    EXPECT_EQ(Run("print (KorvaneAction.create())\nprint objects.count\n"), "true\n0\n");
    // The source refers to the local counter, so it is taken out before the counter goes out of
    // scope.
    SetCreationClickSource(nullptr);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScriptTest, CreateActionPlacesTheObjectWithOneClick) {
    int clicks = 0;
    SetCreationClickSource(std::make_unique<CountingClicks>(clicks));
    // The selection printed by $ is the new node, so creation also selects it, at the origin where
    // the one click was.
    EXPECT_EQ(Run("KorvaneAction.create()\nprint objects.count\nprint $\n"),
              "1\n$Korvane:Korvane001 @ [0.000000,0.000000,0.000000]\n");
    SetCreationClickSource(nullptr);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
