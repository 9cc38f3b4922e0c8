/*
 * Tests the reading of numbers from text and the counting of NUL padding at its end.
 * ExpectLikeFromChars runs std::from_chars and ReadNumber on the same text and compares them; a
 * table of edge cases and a long run of printed random values both go through it, as float and as
 * double. The last test covers the stricter ReadWholeNumber.
 */
#include "importers/common/TextTokens.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// ReadNumber must read every text exactly as from_chars does (after an optional "+"): same
// value to the bit, same end.
template <class Real>
void ExpectLikeFromChars(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* q = begin;
    // from_chars takes no leading plus, so it is skipped here; ReadNumber still gets the text with
    // it.
    if (q < end && *q == '+') ++q;
    Real expected{};
    const auto [stop, ec] = std::from_chars(q, end, expected);
    // Out of range counts as a failure: 1e39 must be refused as a float but read as a double.
    const bool expectedOk = ec == std::errc() && stop != q;

    const char* p = begin;
    Real actual{};
    ASSERT_EQ(importers::ReadNumber(p, end, actual), expectedOk) << text;
    if (!expectedOk) return;
    EXPECT_EQ(p, stop) << text;
    // Comparing bytes tells -0 from 0 and lets a NaN match the same NaN, neither of which == would
    // do.
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0) << text << ": " << actual << " vs " << expected;
}

TEST(TextTokens, DecimalsReadAsFromCharsReadsThem) {
    const char* const cases[] = {
        "0", "-0", "-0.0", "+1.5", "1.", ".5", "-.5", ".", "-", "+", "", "abc", "1e3", "1.5E-2", "2.5e",
        "0.000001", "123456.789012", "-999999.999999", "3.4028235e38", "1e39", "inf", "-nan", "0x1p3",
        "16777217", "16777217.0", "33554433", "0.1", "0.2", "0.3", "1.00000005960464477539",  // half-way
        "9007199254740993", "9007199254740992.5", "12345678901234567890", "1234567890123456789",
        "0.0000000000000000000001", "0.00000000000000000000001", "1.5 2", "7/8", "-1.25\r\n",
        "0.99999997", "1.0000001", "8388608.5", "8388609.5", "4194304.25",
    };
    for (const char* text : cases) {
        ExpectLikeFromChars<float>(text);
        ExpectLikeFromChars<double>(text);
    }
}

// The forms files are written in, over many values: fixed six decimals, shortest round trip, and
// long digit strings.
TEST(TextTokens, PrintedValuesReadAsFromCharsReadsThem) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-1e6, 1e6), narrow(-2.0, 2.0);
    char text[64];
    for (int i = 0; i < 200000; ++i) {
        const double value = (i % 2 ? wide : narrow)(random);
        // The range alternates by 2 and the format by 3, so all six pairs occur.
        const char* format = i % 3 == 0 ? "%.6f" : i % 3 == 1 ? "%.9g" : "%.17f";
        std::snprintf(text, sizeof text, format, value);
        ExpectLikeFromChars<float>(text);
        ExpectLikeFromChars<double>(text);
        // One bad value is enough; going on could print many thousands of failures.
        if (testing::Test::HasFailure()) return;
    }
}

// Every length of data and of padding, so the eight-byte steps meet every alignment.
TEST(TextTokens, TrailingNulBytesCountsThePaddingOnly) {
    // The length 3 keeps the NUL inside "a\0b", which must not be counted as padding.
    for (const std::string& data : {std::string(), std::string("v"), std::string("v 1\n"), std::string("a\0b", 3),
                                   std::string("0123456789abcdef")})
        for (size_t padding = 0; padding < 40; ++padding) {
            const std::string text = data + std::string(padding, '\0');
            EXPECT_EQ(importers::TrailingNulBytes(text), data.empty() ? text.size() : padding) << data.size() << " " << padding;
        }
}

TEST(TextTokens, WholeNumbersEndAtATokenEnd) {
    struct Row {
        const char* text;
        bool whole;
    } rows[] = {{"3.1", true}, {"3.1 ", true}, {"3.1\n", true}, {"3.1+e2", false}, {"1.9", true},
                {"2+3", false}, {"-0.5e-3\t", true}, {"1,5", false}, {"x", false}};
    for (const Row& row : rows) {
        const char* p = row.text;
        float value = 0;
        EXPECT_EQ(importers::ReadWholeNumber(p, row.text + std::strlen(row.text), value), row.whole) << row.text;
    }
    const char index[] = "1.9";
    const char* p = index;
    int64_t integer = 0;
    // An integer would end at the point, inside the token, so the read fails and must leave p
    // where it was.
    EXPECT_FALSE(importers::ReadWholeNumber(p, index + 3, integer));
    EXPECT_EQ(p, index);
}

}  // namespace
