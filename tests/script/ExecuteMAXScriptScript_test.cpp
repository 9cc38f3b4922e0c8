// Plug-ins run script text through the host: in the listener, with errors loud or quiet.
#include "host/MAXScript.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

TEST_F(ScriptTest, ExecuteMAXScriptScriptRunsInTheSharedInterpreter) {
    output.clear();
    FPValue result;
    // The result is the value of the last expression, 41 + 1.
    EXPECT_TRUE(ExecuteMAXScriptScript(L"shared = 41\nshared + 1", false, &result));
    EXPECT_EQ(result.type, TYPE_INT);
    EXPECT_EQ(result.i, 42);
    // A separate call still sees the variable set by the one before.
    EXPECT_TRUE(ExecuteMAXScriptScript(L"print shared"));
    EXPECT_EQ(platform::WideToUtf8(output), "41\n");
}

TEST_F(ScriptTest, ExecuteMAXScriptScriptErrorsGoToTheListenerUnlessQuiet) {
    output.clear();
    // Quiet hides the text, but the return value still tells that the script failed.
    EXPECT_FALSE(ExecuteMAXScriptScript(L"x = )", true, nullptr, false));
    EXPECT_EQ(output, L"");
    EXPECT_FALSE(ExecuteMAXScriptScript(L"undefined.x", false));
    EXPECT_EQ(platform::WideToUtf8(output),
              "-- Runtime error: Unknown property: \"x\" in undefined\n--  In line 1: undefined.x\n");
}

TEST_F(ScriptTest, ExecuteMAXScriptScriptWithoutAnEngineRunsNothing) {
    SetScriptEngine(nullptr);
    EXPECT_FALSE(ExecuteMAXScriptScript(L"print 1"));
    EXPECT_EQ(output, L"");
    // The engine is shared by the program, so it is put back for the tests that run after this
    // one.
    mxs::InstallScriptEngine();
}

}  // namespace
