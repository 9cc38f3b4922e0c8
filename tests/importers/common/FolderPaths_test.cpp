/*
 * Checks, as tables of path and expected text, how a folder is cut from a path and how a file name
 * is joined to it.
 */
#include "importers/common/FolderPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderPaths, FolderOfKeepsTheLastSeparatorOfEitherKind) {
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
    } kCases[] = {
        {L"a.obj", L""},
        {L"", L""},
        {L"/data/shot/a.obj", L"/data/shot/"},
        {L"C:\\shots\\a.obj", L"C:\\shots\\"},
        {L"C:\\shots/sub\\a.obj", L"C:\\shots/sub\\"},
        {L"a/b\\c/d", L"a/b\\c/"},
        {L"a\\b/c\\d", L"a\\b/c\\"},
        {L"/data/shot/", L"/data/shot/"},
    };
    // The folder keeps its trailing separator, so InFolder can append a name as it is. A path
    // without a separator gives an empty folder.
    for (const auto& c : kCases) EXPECT_EQ(importers::FolderOf(c.path), c.folder) << c.path;
}

TEST(FolderPaths, InFolderLeavesAbsoluteNamesAlone) {
    const struct {
        const wchar_t* name;
        const wchar_t* expected;
    } kCases[] = {
        {L"wood.png", L"/data/shot/wood.png"},
        {L"maps\\wood.png", L"/data/shot/maps\\wood.png"},
        {L"/tex/wood.png", L"/tex/wood.png"},
        {L"\\tex\\wood.png", L"\\tex\\wood.png"},
        {L"D:\\tex\\wood.png", L"D:\\tex\\wood.png"},
        {L"d:wood.png", L"d:wood.png"},
        {L"1:wood.png", L"/data/shot/1:wood.png"},
        {L"", L"/data/shot/"},
    };
    // A drive letter alone makes a name absolute, as in d:wood.png; 1:wood.png has no letter there
    // and is joined.
    for (const auto& c : kCases) EXPECT_EQ(importers::InFolder(L"/data/shot/", c.name), c.expected) << c.name;
}

}  // namespace
