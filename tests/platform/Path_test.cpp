/*
 * Checks how paths written with either separator and in any letter case are turned into names that
 * exist on disk, and what is built on that: existence checks, reading, choosing a file to create
 * and text for display. Most tests share a small tree of mixed-case names and compare the result
 * with the exact spelling on disk. A path that cannot be resolved gives an empty optional, which
 * the tests tell apart from an empty file or an empty text.
 */
#include "platform/Path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/Text.h"
#include "tests/support/TestFiles.h"

namespace {

// Gives each test a fresh tree with capitals and a space in its names, so that lookups in lower or
// upper case have something to correct.
class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("Meshes/Shot0001.OBJ", "mesh");
        folder.MakeFolder("Meshes/Sub Folder");
        folder.Write("Meshes/Sub Folder/take.obj");
    }
    TempFolder folder;
};

TEST_F(PathTest, ResolvesEachComponentIgnoringCase) {
    struct Case {
        std::string text;                   // below the folder
        std::optional<std::string> onDisk;  // below the folder
    };
    // Repeated separators collapse and a trailing one is dropped, but . and .. stay in the result
    // as written. Anything below a regular file, as in shot0001.obj\x, resolves to nothing.
    const Case cases[] = {
        {"Meshes/Shot0001.OBJ", "Meshes/Shot0001.OBJ"},
        {"meshes\\shot0001.obj", "Meshes/Shot0001.OBJ"},
        {"MESHES//SHOT0001.obj", "Meshes/Shot0001.OBJ"},
        {"meshes\\sub folder\\TAKE.OBJ", "Meshes/Sub Folder/take.obj"},
        {"meshes\\sub folder\\", "Meshes/Sub Folder"},
        {"meshes\\.\\sub folder\\..\\shot0001.obj", "Meshes/./Sub Folder/../Shot0001.OBJ"},
        {"meshes\\missing.obj", std::nullopt},
        {"meshes\\shot0001.obj\\x", std::nullopt},
        {"nothing\\shot0001.obj", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto resolved = platform::ResolvePath(folder.Wide(c.text));
        if (c.onDisk) {
            EXPECT_EQ(resolved, folder.Path() + "/" + *c.onDisk) << c.text;
        } else {
            EXPECT_EQ(resolved, std::nullopt) << c.text;
        }
    }
}

TEST_F(PathTest, BackslashesOnlyStillMakeAnAbsolutePath) {
    // The slashes of the temporary folder's own path are replaced too, so the leading backslash
    // has to be taken as the root.
    std::wstring text = folder.Wide("meshes/shot0001.obj");
    for (auto& c : text)
        if (c == L'/') c = L'\\';
    EXPECT_EQ(platform::ResolvePath(text), folder.Path() + "/Meshes/Shot0001.OBJ");
}

TEST_F(PathTest, ExactCaseWinsOverAnotherCase) {
    // Leaves two files whose names differ only in case, which needs a case-sensitive file system.
    folder.Write("Meshes/shot0001.obj", "other");
    EXPECT_EQ(platform::ResolvePath(folder.Wide("Meshes/shot0001.obj")),
              folder.Path() + "/Meshes/shot0001.obj");
    // Neither is exact: the first in byte order.
    EXPECT_EQ(platform::ResolvePath(folder.Wide("Meshes/SHOT0001.obj")),
              folder.Path() + "/Meshes/Shot0001.OBJ");
}

// Works on the text alone and keeps the separator it cuts after, so folder and name can be joined
// again as they are. A colon is no separator: C:a.obj has an empty folder.
TEST(Path, FolderOfCutsAtTheLastSeparatorOfEitherKind) {
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
    } kCases[] = {
        {L"a/b\\c/d", L"a/b\\c/"},
        {L"a\\b/c\\d", L"a\\b/c\\"},
        {L"C:\\m/x/shot.obj", L"C:\\m/x/"},
        {L"/data/a.obj", L"/data/"},
        {L"/data/", L"/data/"},
        {L"C:a.obj", L""},
        {L"a.obj", L""},
        {L"", L""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(platform::FolderOf(c.path), c.folder) << platform::WideToUtf8(c.path);
}

TEST(Path, DriveLettersAndEmptyTextNameNothing) {
    EXPECT_TRUE(platform::HasDriveLetter(L"C:\\m\\a.obj"));
    EXPECT_TRUE(platform::HasDriveLetter(L"d:"));
    EXPECT_FALSE(platform::HasDriveLetter(L"/data/a.obj"));
    EXPECT_FALSE(platform::HasDriveLetter(L"1:x"));
    EXPECT_EQ(platform::ResolvePath(L"C:\\"), std::nullopt);
    EXPECT_EQ(platform::ResolvePath(L"C:\\tmp"), std::nullopt);
    EXPECT_EQ(platform::ResolvePath(L""), std::nullopt);
    // The length is given because a plain literal would end at the NUL and leave /tmp, a path that
    // can resolve.
    EXPECT_EQ(platform::ResolvePath(std::wstring(L"/tmp\0x", 6)), std::nullopt);  // NUL ends no name
    EXPECT_EQ(platform::ResolvePath(L"/"), "/");
}

TEST_F(PathTest, FileExistsOnlyForFilesUnlessFoldersAllowed) {
    // The target is never made, so the link is there but leads to nothing and counts as neither
    // file nor folder.
    std::filesystem::create_symlink(folder.Path() + "/gone.obj", folder.Path() + "/dangling.obj");
    std::filesystem::create_symlink(folder.Path() + "/Meshes/Shot0001.OBJ",
                                    folder.Path() + "/link.obj");
    struct Case {
        std::string text;
        bool file;
        bool fileOrFolder;
    };
    const Case cases[] = {
        {"meshes/shot0001.obj", true, true},
        {"meshes/sub folder", false, true},
        {"meshes/none.obj", false, false},
        {"dangling.obj", false, false},
        {"LINK.obj", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DoesFileExist(folder.Wide(c.text)), c.file) << c.text;
        // The second argument lets folders count as well; the sub folder is the row where the two
        // answers differ.
        EXPECT_EQ(platform::DoesFileExist(folder.Wide(c.text), true), c.fileOrFolder) << c.text;
    }
}

TEST_F(PathTest, ReadsFilesButNotFolders) {
    EXPECT_EQ(platform::ReadFileBytes(folder.Wide("meshes/shot0001.obj")), "mesh");
    // The second argument caps the bytes read. A cap of 0 gives an empty text, not the missing
    // value that stands for a failed read.
    EXPECT_EQ(platform::ReadFileBytes(folder.Wide("meshes/shot0001.obj"), 2), "me");
    EXPECT_EQ(platform::ReadFileBytes(folder.Wide("meshes/shot0001.obj"), 0), "");
    EXPECT_EQ(platform::ReadFileBytes(folder.Wide("meshes")), std::nullopt);
    EXPECT_EQ(platform::ReadFileBytes(folder.Wide("none")), std::nullopt);
    // Neither a FIFO (the read would wait for a writer) nor a device (it would never end).
    ASSERT_EQ(mkfifo((folder.Path() + "/Meshes/pipe.obj").c_str(), 0644), 0);
    // Resolving the name succeeds here, so the refusal has to come from the kind of file, before a
    // read is tried.
    EXPECT_EQ(platform::ReadFileBytes(folder.Wide("meshes/pipe.obj")), std::nullopt);
    EXPECT_EQ(platform::ReadFileBytes(L"/dev/zero"), std::nullopt);
}

TEST_F(PathTest, FileToCreateGoesInItsResolvedFolder) {
    struct Case {
        std::string text;                   // below the folder
        std::optional<std::string> onDisk;  // below the folder
        bool existed;
    };
    // The folder has to exist and takes its spelling from disk, while a new name keeps the case it
    // was given: New.obj stays New.obj.
    const Case cases[] = {
        {"meshes\\shot0001.obj", "Meshes/Shot0001.OBJ", true},
        {"meshes\\New.obj", "Meshes/New.obj", false},
        {"meshes\\sub folder\\", "Meshes/Sub Folder", true},
        {"meshes\\none\\", std::nullopt, false},  // names no file
        {"nothing\\new.obj", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so a call that never sets it fails the
        // check, also on the rows that resolve to nothing.
        bool existed = !c.existed;
        const auto resolved = platform::ResolvePathForCreation(folder.Wide(c.text), &existed);
        if (c.onDisk) {
            EXPECT_EQ(resolved, folder.Path() + "/" + *c.onDisk) << c.text;
        } else {
            EXPECT_EQ(resolved, std::nullopt) << c.text;
        }
        EXPECT_EQ(existed, c.existed) << c.text;
    }
    // A name right below the root keeps the root's own separator.
    EXPECT_EQ(platform::ResolvePathForCreation(L"\\korvane-none.bin"), "//korvane-none.bin");
    EXPECT_EQ(platform::ResolvePathForCreation(L""), std::nullopt);
    EXPECT_EQ(platform::ResolvePathForCreation(L"C:\\new.obj"), std::nullopt);
    const auto previous = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back right after the call and
    // before the result is checked.
    std::filesystem::current_path(folder.Path());
    const auto bare = platform::ResolvePathForCreation(L"new.obj");
    std::filesystem::current_path(previous);
    // A bare name gets the current folder written out in front, unlike ResolvePath, which returns
    // relative paths without it.
    EXPECT_EQ(bare, "./new.obj");
}

TEST_F(PathTest, RelativePathsStartInTheWorkingFolder) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    // Both calls must run before the working folder is put back, since the path has meaning only
    // inside the temporary folder.
    const auto resolved = platform::ResolvePath(L"meshes\\shot0001.obj");
    const bool exists = platform::DoesFileExist(L"MESHES/shot0001.obj");
    std::filesystem::current_path(previous);
    EXPECT_EQ(resolved, "Meshes/Shot0001.OBJ");
    EXPECT_TRUE(exists);
}

}  // namespace

// Only the separators change: nothing is looked up on disk, so letter case stays and the paths
// need not exist.
TEST(Path, PathsForPeopleUseTheSystemSeparator) {
    const struct {
        const wchar_t* stored;
        const wchar_t* shown;
    } cases[] = {
        {L"\\home\\me\\shots\\wave0001.obj", L"/home/me/shots/wave0001.obj"},
        {L"/home/me/shots/wave0001.obj", L"/home/me/shots/wave0001.obj"},
        {L"meshes\\sub folder/take.obj", L"meshes/sub folder/take.obj"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::PathForDisplay(c.stored), c.shown);
}
