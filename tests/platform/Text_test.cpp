/*
 * Tests the conversions between UTF-8, wide strings and UTF-16, above all that bytes which aren't
 * valid UTF-8 survive the way there and back. A table pairs byte strings with their wide form, and
 * one parameterized test checks both directions against it. Further tests cover wide values that
 * no byte string produces, the passage through UTF-16, and decoding text that arrives in blocks.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::wstring wide;
};

// Every byte string comes back byte for byte; what is not UTF-8 is carried as U+DC80 + byte.
const Utf8Case kUtf8Cases[] = {
    {"Ascii", "take_0001.obj", L"take_0001.obj"},
    {"Accents", "M\xC3\xBCller", L"M\u00FCller"},
    {"Cjk", "\xE6\x9D\xB1\xE4\xBA\xAC", L"\u6771\u4EAC"},
    {"Emoji", "\xF0\x9F\x8E\xAC", L"\U0001F3AC"},
    {"Latin1Byte", "caf\xE9", L"caf\xDCE9"},
    {"StrayContinuation", "\x80x", L"\xDC80x"},
    {"CutSequence", "a\xE6\x9D", L"a\xDCE6\xDC9D"},
    {"SequenceBrokenByAscii", "\xE6z", L"\xDCE6z"},
    {"OverlongSlash", "\xC0\xAF", L"\xDCC0\xDCAF"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", L"\xDCE0\xDC80\xDCAF"},
    {"EncodedSurrogate", "\xED\xB2\x80", L"\xDCED\xDCB2\xDC80"},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", L"\xDCF4\xDC90\xDC80\xDC80"},
    {"FiveByteLead", "\xF8\x88\x80\x80\x80", L"\xDCF8\xDC88\xDC80\xDC80\xDC80"},
    {"ByteOrderMarks", "\xFF\xFE", L"\xDCFF\xDCFE"},
    {"Nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
};

class Utf8Text : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Text, RoundTripsByteForByte) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(platform::Utf8ToWide(c.bytes), c.wide);
    EXPECT_EQ(platform::WideToUtf8(c.wide), c.bytes);
    // Escapes appear exactly when the bytes weren't valid UTF-8, so the two predicates must be
    // opposites in every row.
    EXPECT_EQ(platform::HoldsEscapedBytes(c.wide), !platform::IsValidUtf8(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Text, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WideText, OtherLoneSurrogatesAndValuesPastUnicodeBecomeReplacementCharacters) {
    EXPECT_EQ(platform::WideToUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
    // U+DC7F lies just below the escapes, which start at U+DC80 for byte 0x80, so it stands for no
    // byte and becomes U+FFFD like the others.
    EXPECT_EQ(platform::WideToUtf8(std::wstring(1, wchar_t(0xDC7F))), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::WideToUtf8(std::wstring(1, wchar_t(0x110000))), "\xEF\xBF\xBD");
}

TEST(WideText, EscapedBytesSurviveTheFileFormatsUtf16) {
    // In UTF-16 the escape DCE9 stands directly before the emoji's pair D83C DFAC. The lone unit
    // must stay single while the pair is joined again.
    const std::wstring name = platform::Utf8ToWide("caf\xE9\xF0\x9F\x8E\xAC");
    EXPECT_EQ(platform::Utf16ToWide(platform::WideToUtf16(name)), name);
}

TEST(Utf8Blocks, ACharacterCutByTheEndOfABlockWaitsForTheNext) {
    EXPECT_EQ(platform::Utf8CompletePrefix("ab"), 2u);
    EXPECT_EQ(platform::Utf8CompletePrefix(""), 0u);
    EXPECT_EQ(platform::Utf8CompletePrefix("a\xC3"), 1u);
    EXPECT_EQ(platform::Utf8CompletePrefix("a\xC3\xBC"), 3u);
    // Three bytes of a four-byte character are held back together, leaving just the "a".
    EXPECT_EQ(platform::Utf8CompletePrefix("a\xF0\x9F\x8E"), 1u);
    EXPECT_EQ(platform::Utf8CompletePrefix("a\xF0\x9F\x8E\xAC"), 5u);
    EXPECT_EQ(platform::Utf8CompletePrefix("a\x80\x80\x80"), 4u);  // stray bytes decode as they are
    // Decoded a block at a time, any text comes out as decoded whole.
    const std::string text = "M\xC3\xBCller \xE6\x9D\xB1 \xF0\x9F\x8E\xAC caf\xE9\xFF";
    // Blocks of one to five bytes put the cuts at different places inside the two-, three- and
    // four-byte characters.
    for (size_t block = 1; block <= 5; ++block) {
        std::wstring decoded;
        std::string pending;
        for (size_t at = 0; at < text.size(); at += block) {
            pending += text.substr(at, block);
            // With one-byte blocks, C3 gives a prefix of 0 and stays pending; BC then completes
            // the pair, the prefix is 2 and the letter is decoded once.
            const size_t whole = platform::Utf8CompletePrefix(pending);
            decoded += platform::Utf8ToWide(pending.substr(0, whole));
            pending.erase(0, whole);
        }
        // What is still pending now will never be completed, so it is decoded as it stands and its
        // bytes come out as escapes.
        decoded += platform::Utf8ToWide(pending);
        EXPECT_EQ(decoded, platform::Utf8ToWide(text)) << block;
    }
}

}  // namespace
