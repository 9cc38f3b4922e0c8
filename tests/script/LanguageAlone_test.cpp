// The language without the host's scene: what it runs alone, and that scene names are no part of
// it. The scene binding is installed again after each test.
#include <gtest/gtest.h>

#include "host/script/Interpreter.h"
#include "host/script/ObjectModel.h"
#include "host/script/scene/SceneBinding.h"
#include "platform/Text.h"

namespace {

class LanguageAlone : public ::testing::Test {
protected:
    void SetUp() override { mxs::InstallModel(nullptr); }
    void TearDown() override { mxs::InstallSceneBinding(); }

    // The last value as the listener would print it, or the error.
    std::string Result(const std::wstring& script) {
        mxs::Interpreter interpreter;
        const mxs::Interpreter::Outcome outcome = interpreter.Run(script, {false, true});
        return platform::WideToUtf8(outcome.ok ? mxs::PrintForm(outcome.last) : outcome.error);
    }
};

TEST_F(LanguageAlone, RunsFunctionsLoopsAndTheLanguageLibrary) {
    struct Row {
        const wchar_t* script;
        const char* result;
    };
    const Row rows[] = {
        {L"fn fib n = if n < 2 then n else fib (n - 1) + fib (n - 2)\nfib 15", "610"},
        {L"for i in #(4, 5, 6) where i > 4 collect i * 2", "#(10, 12)"},
        {L"r = for i = 1 to 10 do (if i == 3 do exit with i); r", "3"},
        {L"fn f a = (for x in a do (if x > 1 do return x); 0)\nf #(1, 7, 9)", "7"},
        {L"s = \"\"; for c in \"abc\" do s = c + s; s", "\"cba\""},
        {L"a = sort #(3, 1, 2); append a 4; a", "#(1, 2, 3, 4)"},
        {L"(local n = 2; fn twice x = x * n; twice 21)", "42"},
        {L"print 1", "1"},
        {L"12f + 3", "15f"},
    };
    for (const Row& row : rows) EXPECT_EQ(Result(row.script), row.result) << platform::WideToUtf8(row.script);
}

TEST_F(LanguageAlone, SceneNamesAreUnknown) {
    EXPECT_EQ(Result(L"sliderTime"), "undefined");
    EXPECT_EQ(Result(L"$Korvane001"), "undefined");
    EXPECT_EQ(Result(L"Korvane()"),
              "-- Type error: Call needs function or class, got: undefined (Korvane)\n--  In line 1: Korvane()\n");
}

}  // namespace
