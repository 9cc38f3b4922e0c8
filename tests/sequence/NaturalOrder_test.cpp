/*
 * Checks the order NaturalLess gives to wide file names, first on a table of pairs and then as the
 * comparator of a std::sort. Digit runs compare by value, and names of equal value still need a
 * fixed order. Some pairs appear both ways round, because std::sort requires that a comparator is
 * never true in both directions.
 */
#include "sequence/NaturalOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Text.h"

using korvane::NaturalLess;

namespace {

TEST(NaturalOrder, NumbersCompareByValue) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool less;
    } kCases[] = {
        {L"wave2.obj", L"wave10.obj", true},
        {L"wave10.obj", L"wave2.obj", false},
        {L"wave9.obj", L"wave0010.obj", true},
        {L"wave01.obj", L"wave1.obj", true},  // equal value: the ordinal order decides
        {L"wave1.obj", L"wave01.obj", false},
        {L"wave1.obj", L"wave1.obj", false},
        {L"wave.obj", L"wave1.obj", true},
        {L"a", L"ab", true},
        {L"ab", L"a", false},
        {L"", L"a", true},
        {L"/s/take2/f9.obj", L"/s/take10/f1.obj", true},
        {L"b1", L"a2", false},
        {L"x00000000000000000000123", L"x124", true},  // longer than any integer type
        {L"x99999999999999999999999", L"x100000000000000000000000", true},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(NaturalLess(c.a, c.b), c.less)
            << platform::WideToUtf8(c.a) << " < " << platform::WideToUtf8(c.b);
}

TEST(NaturalOrder, SortsAnUnpaddedSequence) {
    std::vector<std::wstring> names;
    // Filled from 24 down to 1, so the sort starts from the exact reverse of the expected order; a
    // plain character order would put wave10 before wave2.
    for (int i = 24; i >= 1; --i) names.push_back(L"wave" + std::to_wstring(i) + L".obj");
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return NaturalLess(a, b); });
    for (int i = 0; i < 24; ++i) EXPECT_EQ(names[i], L"wave" + std::to_wstring(i + 1) + L".obj");
}

}  // namespace
