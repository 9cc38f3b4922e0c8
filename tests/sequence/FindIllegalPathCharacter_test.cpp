#include "sequence/FindIllegalPathCharacter.h"

#include <gtest/gtest.h>

#include <string>

using korvane::FindIllegalPathCharacter;

namespace {

// The characters Windows refuses in names, and control codes, name files here: only NUL and the
// separators cannot stand in a name.
TEST(FindIllegalPathCharacter, OnlyWhatThisPlatformForbids) {
    using namespace std::string_literals;
    const struct {
        std::wstring folder, name;
        int32_t result;
    } rows[] = {
        {L"C:\\dir|x", L"a", 0},
        {L"dir", L"a", 1},
        {L"1:\\a", L"a", 1},
        {L"x", L"a", 0},
        {L"d:", L"name", 0},
        {L"\\\\server\\share", L"a", 0},
        {L"/tmp/take 1:2", L"bob's walk0001", 0},
        {L"/tmp/x", L"a:*?\"'<>|\tb\x01", 0},
        {L"/tmp/line\nbreak", L"caf\u00e9 \U0001F600", 0},
        {L"/tmp/a\0b"s, L"a", 7},
        {L"", L"ab\0c"s, 3},
        {L"/tmp", L"a/b", 2},
        {L"/tmp", L"a\\b", 2},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FindIllegalPathCharacter(row.folder, row.name), row.result)
            << row.folder.size() << " " << row.name.size();
}

}  // namespace
