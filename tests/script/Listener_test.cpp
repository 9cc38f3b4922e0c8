// The interactive listener: echoed results, blocks over several lines, errors that do not stop it.
#include "host/script/Listener.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Feeds lines to the interactive listener as if typed and compares what it writes. The helper
// clears output first, so a check sees only its own lines, and ends with Flush, which runs input
// that is still incomplete. The block test calls the listener directly instead, because it needs
// the result for each line: false while a bracket is open, true once the block has run.
std::string Feed(mxs::Listener& listener, std::wstring& output, std::initializer_list<const wchar_t*> lines) {
    output.clear();
    for (const wchar_t* line : lines) listener.Feed(line);
    listener.Flush();
    return platform::WideToUtf8(output);
}

TEST_F(ScriptTest, ListenerEchoesEachResult) {
    mxs::Interpreter interpreter;
    mxs::Listener listener(interpreter);
    // The assignment echoes its value once; print x shows it twice, as printed text and as result.
    EXPECT_EQ(Feed(listener, output, {L"1 + 2", L"x = \"a\"", L"print x"}), "3\n\"a\"\n\"a\"\n\"a\"\n");
}

TEST_F(ScriptTest, ListenerWaitsForTheEndOfABlock) {
    mxs::Interpreter interpreter;
    mxs::Listener listener(interpreter);
    output.clear();
    EXPECT_FALSE(listener.Feed(L"("));
    EXPECT_FALSE(listener.Feed(L"  a = 4"));
    EXPECT_TRUE(listener.Pending());
    EXPECT_TRUE(listener.Feed(L"  a * 2 )"));
    EXPECT_EQ(platform::WideToUtf8(output), "8\n");
}

TEST_F(ScriptTest, ListenerGoesOnAfterErrors) {
    mxs::Interpreter interpreter;
    mxs::Listener listener(interpreter);
    EXPECT_EQ(Feed(listener, output, {L"x = )", L"y.z", L"print 5"}),
              "-- Syntax error: at ), expected <factor>\n--  In line 1: x = )\n"
              "-- Runtime error: Unknown property: \"z\" in undefined\n--  In line 1: y.z\n"
              "5\n5\n");
    EXPECT_TRUE(listener.HadError());
}

TEST_F(ScriptTest, ListenerRunsAnIncompleteRestWhenTheInputEnds) {
    mxs::Interpreter interpreter;
    mxs::Listener listener(interpreter);
    EXPECT_EQ(Feed(listener, output, {L"(print 1"}),
              "-- Syntax error: at end of script, expected )\n--  In line 1: (print 1\n");
}

}  // namespace
