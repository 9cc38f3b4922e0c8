/*
 * Checks the string table in two ways: a fixed list of ids is compared with expected texts, and
 * walks over the entries test rules for the table as a whole. StringTableText looks up one id and
 * StringTableEntries gives the full list; one test holds the two against each other. The others
 * cover order, length, tooltip wording and ids that have no text.
 */
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <set>

namespace {

struct Expected {
    int id;
    const wchar_t* text;
};

// Texts with the characters that are easiest to get wrong: quotes, line breaks, format fields,
// blanks at the ends.
constexpr Expected kSpotChecks[] = {
    {1, L"Korvane"},
    {3, L"rkKorvane"},
    {4, L"Failed to create some custom controls\n sorry..."},
    {12, L"\"%s%s\" is not a supported File-Type"},
    {13, L"Configure %s-Importer..."},
    {18, L"No supported Importers\nwere found.\n\nObject-Creation is disabled."},
    {20, L" Mesh-Cache (empty) "},
    {21, L" Mesh-Cache (%d file%s cached) "},
    {30, L"Caching Mesh Sequence... "},
    {56, L"There is not enough space available to save the current cache."},
    {58, L"\n\nMXS-Property: filename <string>"},
    {65, L"~~~ Warning ~~~"},
    {110, L"Limit reached !"},
    {126,
     L"Monitor File\nMonitors file-changes of imported file, and reload if file has changed\n\n"
     L"MXS-Property: monitorFile <bool>"},
    {135, L"Click to show free memory\n\nMXS-Function: none"},
    {161, L" - Save Cache"},
    {205, L"Show Icon Text"},
};

TEST(StringTable, SpotChecksMatchTheirTexts) {
    for (const Expected& expected : kSpotChecks) {
        // Adds the id to failure messages, which would otherwise not tell which row failed.
        SCOPED_TRACE(expected.id);
        const wchar_t* text = StringTableText(expected.id);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, expected.text);
    }
}

TEST(StringTable, IdsAreUniqueAndSorted) {
    // Starting from 0 requires the first id to be positive, and the strict comparison refuses
    // duplicates as well as a wrong order.
    int previous = 0;
    for (const StringTableEntry& entry : StringTableEntries()) {
        EXPECT_GT(entry.id, previous);
        previous = entry.id;
    }
}

TEST(StringTable, EveryEntryIsFoundByItsId) {
    for (const StringTableEntry& entry : StringTableEntries()) {
        // This compares pointers, not characters, so the lookup must return the entry's own text
        // and not an equal one stored elsewhere.
        EXPECT_EQ(StringTableText(entry.id), entry.text) << entry.id;
    }
}

// GetString copies a text into a buffer of 256 characters including the terminator.
TEST(StringTable, EveryTextFitsTheStringBuffer) {
    for (const StringTableEntry& entry : StringTableEntries()) {
        // Must come first and end the test, since wcslen is undefined for null.
        ASSERT_NE(entry.text, nullptr) << entry.id;
        EXPECT_GT(std::wcslen(entry.text), 0u) << entry.id;
        // The longest text that fits has 255 characters, which leaves one place for the
        // terminator.
        EXPECT_LT(std::wcslen(entry.text), 256u) << entry.id;
    }
}

TEST(StringTable, EveryTooltipNamesItsScriptCounterpart) {
    // The ids are listed by hand, so a new tooltip is not checked until its id is added here.
    const std::set<int> tooltips = {112, 113, 114, 115, 120, 121, 122, 123, 124, 125, 126, 127, 130,
                                    131, 132, 133, 134, 135, 140, 141, 142, 144, 145, 146, 147, 148,
                                    149, 150, 151, 152, 153, 154, 210, 211, 212, 213, 214, 215};
    for (int id : tooltips) {
        const wchar_t* text = StringTableText(id);
        ASSERT_NE(text, nullptr) << id;
        // The marker includes two line breaks, so the script name has to stand in a paragraph of
        // its own. A control without a counterpart still needs the line: text 135 passes with
        // "MXS-Function: none".
        EXPECT_TRUE(std::wcsstr(text, L"\n\nMXS-Property: ") ||
                    std::wcsstr(text, L"\n\nMXS-Function: "))
            << id;
    }
}

TEST(StringTable, UnknownIdsGiveNull) {
    // Besides a negative id, zero and one far too large, these are gaps between used ids, such as
    // 143 between 142 and 144, where a search could wrongly settle for a neighbour.
    for (int id : {-1, 0, 23, 51, 111, 143, 162, 206, 216, 100000}) {
        EXPECT_EQ(StringTableText(id), nullptr) << id;
    }
}

}  // namespace
