/*
 * Runs one table of texts through the leading-number parser twice, under the default locale and
 * under one with a decimal comma, and expects identical results. Length counts the characters
 * used, so 1e gives 1: an exponent without digits is not part of the number.
 */
#include "platform/NumberParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/Text.h"
#include "tests/support/TestFiles.h"

namespace {

struct Case {
    std::wstring text;
    bool number;
    float value;
    size_t length;
};

const Case kCases[] = {
    {L"2.54", true, 2.54f, 4},
    {L"2.5mm", true, 2.5f, 3},
    {L".5x", true, 0.5f, 2},
    {L"5.", true, 5.0f, 2},
    {L"0", true, 0.0f, 1},
    {L"1e3", true, 1000.0f, 3},
    {L"1e", true, 1.0f, 1},
    {L"1e+2|", true, 100.0f, 4},
    {L"-3", true, -3.0f, 2},
    {L"1,5", true, 1.0f, 1},
    {L"1e400", true, std::numeric_limits<float>::infinity(), 5},
    {L"-1e400", true, -std::numeric_limits<float>::infinity(), 6},
    {L"1e-400", true, 0.0f, 6},
    {L"abc", false, 0, 0},
    {L"+2", false, 0, 0},
    {L"", false, 0, 0},
    {L"inf", false, 0, 0},
    {L"\x0663", false, 0, 0},  // an Arabic-Indic digit is no digit here
};

void ExpectCases() {
    for (const auto& c : kCases) {
        const auto parsed = platform::ParseLeadingFloat(c.text);
        ASSERT_EQ(parsed.has_value(), c.number) << platform::WideToUtf8(c.text);
        if (!parsed) continue;
        // Exact comparison is meant: it also works for the infinities that overflowing texts give.
        EXPECT_EQ(parsed->value, c.value);
        EXPECT_EQ(parsed->length, c.length);
    }
}

TEST(NumberParse, LeadingNumberInTheCConventions) {
    ExpectCases();
}

TEST(NumberParse, CommaLocaleChangesNothing) {
    // Must stay in scope during the checks. A locale-bound parser would read 1,5 as 1.5 here.
    const CommaLocale locale;
    if (!locale.IsSet()) GTEST_SKIP() << "no comma-decimal locale installed";
    ExpectCases();
}

}  // namespace
