/*
 * Checks wildcard matching by itself, then searches of real folders that combine a folder path
 * with a pattern in the last component. The searches build small trees on disk, look them up
 * through differently cased names and either separator, and compare the names, their order and the
 * folder flag. Bad folders and empty patterns have to give an empty result.
 */
#include "platform/FileSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestFiles.h"

namespace {

TEST(FileSearch, WildcardsIgnoreCase) {
    struct Case {
        std::wstring name;
        std::wstring pattern;
        bool matches;
    };
    // The last row has no c to find, so a matcher that retries every split of the a's among the
    // six stars would take very long to say no.
    const Case cases[] = {
        {L"shot0001.obj", L"shot*.obj", true},
        {L"SHOT0001.OBJ", L"shot*.obj", true},
        {L"shot.obj", L"shot*.obj", true},
        {L"shot0001.obj.bak", L"shot*.obj", false},
        {L"sho.obj", L"shot*.obj", false},
        {L"mesh_b0012.obj", L"mesh*.obj", true},
        {L"a.obj.obj", L"*.obj", true},
        {L"abc", L"a?c", true},
        {L"ac", L"a?c", false},
        {L"anything", L"*", true},
        {L"", L"*", true},
        {L"take.obj", L"take.obj", true},
        {L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", L"*a*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::MatchesWildcard(c.name, c.pattern), c.matches)
            << platform::WideToUtf8(c.name) << " ~ " << platform::WideToUtf8(c.pattern);
}

TEST(FileSearch, FindsOnDiskNamesOfOneFolder) {
    TempFolder folder;
    for (const char* name : {"Seq/shot0001.obj", "Seq/SHOT0002.OBJ", "Seq/shot_b3.obj",
                             "Seq/shot9.ply", "Seq/take.obj", "Seq/deeper/shot0003.obj"})
        folder.Write(name);
    folder.MakeFolder("Seq/shotfolder.obj");

    // The folder was made as Seq, so its own name is matched ignoring case too. The .ply file,
    // take.obj and the file in deeper stay out.
    const auto found = platform::FindFiles(folder.Wide("seq") + L"\\shot*.obj");
    ASSERT_EQ(found.size(), 4u);
    // Byte order, not alphabetical: S sorts before s, then 0 before _ before f.
    EXPECT_EQ(found[0].name, L"SHOT0002.OBJ");
    EXPECT_EQ(found[1].name, L"shot0001.obj");
    EXPECT_EQ(found[2].name, L"shot_b3.obj");
    EXPECT_EQ(found[3].name, L"shotfolder.obj");
    EXPECT_FALSE(found[0].isFolder);
    EXPECT_TRUE(found[3].isFolder);
}

// Links say what their targets are; a dangling one is no folder. A folder whose records do not
// fit one read is read whole.
TEST(FileSearch, LinksAreFollowedAndLargeFoldersReadWhole) {
    TempFolder folder;
    folder.Write("seq/a0001.obj");
    folder.MakeFolder("seq/inner");
    const std::filesystem::path seq = folder.Path() + "/seq";
    std::filesystem::create_symlink(seq / "a0001.obj", seq / "a0002.obj");
    std::filesystem::create_symlink(seq / "inner", seq / "a0003.obj");
    // The link's target is never made, yet the link itself is still listed.
    std::filesystem::create_symlink(seq / "gone.obj", seq / "a0004.obj");
    const auto linked = platform::FindFiles(folder.Wide("seq") + L"/a*.obj");
    ASSERT_EQ(linked.size(), 4u);
    EXPECT_FALSE(linked[1].isFolder);
    EXPECT_TRUE(linked[2].isFolder);
    EXPECT_FALSE(linked[3].isFolder);

    for (int i = 0; i < 3000; ++i)
        folder.Write("many/frame_with_a_long_name_" + std::to_string(100000 + i) + ".obj");
    const auto many = platform::FindFiles(folder.Wide("many") + L"/frame*.obj");
    ASSERT_EQ(many.size(), 3000u);
    // Six digits throughout make byte order equal numeric order, from 100000 to 100000 + 2999.
    EXPECT_EQ(many.front().name, L"frame_with_a_long_name_100000.obj");
    EXPECT_EQ(many.back().name, L"frame_with_a_long_name_102999.obj");
}

TEST(FileSearch, MissingFolderOrEmptyNameFindsNothing) {
    TempFolder folder;
    folder.Write("a.obj");
    EXPECT_TRUE(platform::FindFiles(folder.Wide("none") + L"\\*.obj").empty());
    EXPECT_TRUE(platform::FindFiles(folder.WidePath() + L"\\").empty());
    EXPECT_TRUE(platform::FindFiles(L"C:\\m\\*.obj").empty());
    // One result, a.obj: the entries . and .. are not reported.
    EXPECT_EQ(platform::FindFiles(folder.WidePath() + L"/*").size(), 1u);
}

}  // namespace
