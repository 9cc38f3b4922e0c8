/*
 * Table-checks the search for a character that may not stand in a folder or file name, where 0
 * means that none was found.
 */
#include "sequence/FindIllegalPathCharacter.h"

#include <gtest/gtest.h>

namespace {

TEST(FindIllegalPathCharacter, Table) {
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
        // Counted from 1 within the string that holds the character: the bar in C:\dir|x gives 7,
        // the tab in the name ab\tc gives 3.
        int32_t result;
    } rows[] = {
        {L"C:\\dir|x", L"a", 7},  {L"dir", L"a", 1},          {L"C:\\dir", L"ab\tc", 3},
        {L"\\\\server\\share", L"a", 0}, {L"/tmp/x", L"cache", 0}, {L"", L"a?b", 2},
        {L"C:\\a\x01", L"a", 5},  {L"d:", L"name", 0},        {L"C:\\it's", L"a", 6},
        {L"x", L"a", 0},          {L"1:\\a", L"a", 1},        {L"C:\\a", L"x<y", 2},
        {L"", L"a?\x01", 2},     {L"C:\\a|\x02", L"a", 5},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FindIllegalPathCharacter(row.folder, row.name), row.result) << row.folder << " " << row.name;
}

}  // namespace
